// The layering rule of the source tree: the engine includes nothing of the game, and the game includes
// neither SDL nor GL, so that the whole game runs on the headless engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every `#include` line of the C++ files below `folder` that matches `forbidden`, as "file:line: text".
std::vector<std::string> forbiddenIncludes(const fs::path& folder, const std::regex& forbidden) {
    std::vector<std::string> hits;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.find("#include") != std::string::npos && std::regex_search(line, forbidden))
                hits.push_back(entry.path().string() + ":" + std::to_string(number) + ": " + line);
        }
    }
    return hits;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

const fs::path kSource = TESSALY_SOURCE_DIR;
const std::regex kGameOrHost(R"([<"](game|host)/)");
const std::regex kSdlOrGl(R"([<"](SDL|GL|GLES2|EGL|KHR)[/_.]|SDL\.h)");

} // namespace

TEST(Layering, EngineIncludesNothingOfTheGame) {
    auto hits = forbiddenIncludes(kSource / "engine", kGameOrHost);
    EXPECT_TRUE(hits.empty()) << joined(hits);
}

TEST(Layering, GameIncludesNeitherSdlNorGl) {
    auto hits = forbiddenIncludes(kSource / "game", kSdlOrGl);
    EXPECT_TRUE(hits.empty()) << joined(hits);
}

TEST(Layering, CheckFindsAForbiddenInclude) {
    auto dir = fs::temp_directory_path() / "tessaly-layering-check";
    fs::create_directories(dir);
    std::ofstream(dir / "Bad.cpp") << "#include <SDL2/SDL.h>\n#include \"game/model/LevelData.h\"\n";
    auto sdl = forbiddenIncludes(dir, kSdlOrGl);
    auto game = forbiddenIncludes(dir, kGameOrHost);
    fs::remove_all(dir);
    ASSERT_EQ(sdl.size(), 1u);
    EXPECT_NE(sdl[0].find("Bad.cpp:1"), std::string::npos);
    ASSERT_EQ(game.size(), 1u);
    EXPECT_NE(game[0].find("Bad.cpp:2"), std::string::npos);
}
