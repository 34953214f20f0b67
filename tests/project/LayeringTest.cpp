// The layering rules of the source tree: the engine includes nothing of the game, the game includes
// neither SDL nor GL, and inside engine/ and game/ each folder includes only folders of its own layer or
// below (docs/architecture.md draws the stack).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

// One folder of a layered tree: its layer (1 is the bottom), whether it holds data only (no node, scene
// or UI-kit header), and whether it is a feature folder (feature folders share one layer and reach each
// other only through a feature's entry header, a file named "…Entry.h").
struct Folder {
    int layer;
    bool dataOnly = false;
    bool feature = false;
};

// An include that breaks a rule on purpose: the file (from the tree's root), the header it includes,
// and why.
struct Exception {
    std::string file;
    std::string header;
    std::string reason;
};

struct LayerTable {
    std::string root;                      // "game" or "engine"
    std::map<std::string, Folder> folders; // by the folder's name under the root
    std::vector<std::string> nodeHeaders;  // prefixes a data-only folder may not include
    std::vector<Exception> exceptions;
};

const LayerTable kEngineLayers = {
    "engine",
    {
        {"base", {1}},
        {"platform", {2}}, // files, settings store, workers, HTTP, audio
        {"util", {3}},     // plist, UTF-8, XXTEA (the plist reader opens resource files)
        {"render", {4}},
        {"scene", {5}},
        {"nodes", {6}},
        {"ui", {7}},
        {"app", {8}},     // the windowed application loop
        {"testing", {8}}, // the headless application for tests
    },
    {},
    {},
};

const LayerTable kGameLayers = {
    "game",
    {
        {"bridge", {1, true}},
        {"base", {2, true}},
        {"model", {3, true}},
        {"storage", {4, true}},
        {"online", {5, true}},
        {"library", {6, true}},
        {"economy", {7, true}},
        {"pet", {7, true}},
        {"ui", {8}},
        {"play", {9, false, true}},
        {"gallery", {9, false, true}},
        {"big", {9, false, true}},
        {"daily", {9, false, true}},
        {"editor", {9, false, true}},
        {"pethome", {9, false, true}},
        {"social", {9, false, true}},
        {"shop", {9, false, true}},
        {"tutorial", {9, false, true}},
        {"shell", {10}},
    },
    {"engine/scene/", "engine/nodes/", "engine/ui/", "engine/app/", "engine/testing/"},
    {
        {"game/model/PixelContainer.cpp", "engine/nodes/DrawNode.h",
         "every picture kind draws its cells and outline into a draw node it is handed (drawColor, "
         "drawOutline); the container is one class with its geometry"},
        {"game/big/BigGameScene.h", "game/play/BasicGame.h",
         "a big puzzle's slice is played in a puzzle scene: the slice scene derives from the puzzle scenes' "
         "base, whose hint and preview buttons call it"},
        {"game/big/SmallShapeDrawer.h", "game/play/BasicShapeDrawer.h",
         "the slice's piece tray is the puzzle scenes' tray, which lays out, drags and hands over any piece"},
        {"game/big/SmallShape.h", "game/play/BasicShape.h",
         "a slice's piece is a puzzle scenes' piece: dragging, snapping and collisions are the pieces' base, "
         "the slice gives only its cells"},
        {"game/model/IVec2.cpp", "engine/scene/Director.h",
         "the board's origin follows the screen's visible size, which the director keeps"},
    },
};

bool isException(const LayerTable& table, const std::string& file, const std::string& header) {
    for (const auto& exception : table.exceptions)
        if (exception.file == file && exception.header == header)
            return true;
    return false;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Every include below `source / table.root` that breaks the table, as
// "file:line: from → to: header (rule)", the file named from `source`.
std::vector<std::string> layeringViolations(const fs::path& source, const LayerTable& table) {
    static const std::regex kInclude(R"re(#include\s+"((engine|game)/([A-Za-z0-9_]+)/[^"]+)")re");
    std::vector<std::string> hits;
    for (const auto& entry : fs::recursive_directory_iterator(source / table.root)) {
        auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".inc"))
            continue;
        const std::string file = fs::relative(entry.path(), source).generic_string();
        const std::string from = fs::relative(entry.path(), source / table.root).begin()->string();
        auto own = table.folders.find(from);
        if (own == table.folders.end()) {
            hits.push_back(file + ":0: " + from + " is not in the layer table");
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, kInclude))
                continue;
            const std::string header = match[1];
            const std::string where = file + ":" + std::to_string(number) + ": ";
            if (isException(table, file, header))
                continue;
            if (match[2] != table.root) {
                for (const auto& prefix : table.nodeHeaders)
                    if (own->second.dataOnly && startsWith(header, prefix))
                        hits.push_back(where + from + " → " + prefix.substr(0, prefix.size() - 1) + ": " +
                                       header + " (a data folder includes no node, scene or UI-kit header)");
                continue;
            }
            const std::string to = match[3];
            auto target = table.folders.find(to);
            if (target == table.folders.end()) {
                hits.push_back(where + from + " → " + to + ": " + header + " (not in the layer table)");
            } else if (target->second.layer > own->second.layer) {
                hits.push_back(where + from + " → " + to + ": " + header + " (a layer above)");
            } else if (to != from && own->second.feature && target->second.feature && header.size() >= 7 &&
                       header.compare(header.size() - 7, 7, "Entry.h") != 0) {
                hits.push_back(where + from + " → " + to + ": " + header +
                               " (another feature, not through its entry header)");
            }
        }
    }
    return hits;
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

TEST(Layering, GameFoldersIncludeOnlyTheirLayerAndBelow) {
    auto hits = layeringViolations(kSource, kGameLayers);
    EXPECT_TRUE(hits.empty()) << joined(hits);
}

TEST(Layering, EngineFoldersIncludeOnlyTheirLayerAndBelow) {
    auto hits = layeringViolations(kSource, kEngineLayers);
    EXPECT_TRUE(hits.empty()) << joined(hits);
}

TEST(Layering, EveryExceptionStillExists) {
    // A listed exception whose include is gone is a stale row: the table must say only what is true.
    for (const auto& exception : kGameLayers.exceptions) {
        std::ifstream in(kSource / exception.file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("#include \"" + exception.header + "\""), std::string::npos)
            << exception.file << " no longer includes " << exception.header;
    }
}

TEST(Layering, CheckFindsAForbiddenInclude) {
    auto dir = fs::temp_directory_path() / "tessaly-layering-check";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "Bad.cpp") << "#include <SDL2/SDL.h>\n#include \"game/model/LevelData.h\"\n";
    auto sdl = forbiddenIncludes(dir, kSdlOrGl);
    auto game = forbiddenIncludes(dir, kGameOrHost);
    ASSERT_EQ(sdl.size(), 1u);
    EXPECT_NE(sdl[0].find("Bad.cpp:1"), std::string::npos);
    ASSERT_EQ(game.size(), 1u);
    EXPECT_NE(game[0].find("Bad.cpp:2"), std::string::npos);

    // A small layered tree: each file breaks one rule, or none.
    const std::map<std::string, std::string> files = {
        {"game/model/Up.cpp", "#include \"game/model/Ok.h\"\n#include \"game/library/LevelData.h\"\n"},
        {"game/library/Scene.cpp", "#include \"engine/nodes/Sprite.h\"\n#include \"engine/base/Log.h\"\n"},
        {"game/play/Cross.cpp",
         "#include \"game/gallery/GalleryEntry.h\"\n#include \"game/gallery/Card.h\"\n"},
        {"game/shell/Top.cpp", "#include \"game/gallery/Card.h\"\n#include \"game/ui/Toast.h\"\n"},
        {"game/misc/Lost.cpp", "\n"},
    };
    for (const auto& [name, text] : files) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << text;
    }
    auto hits = layeringViolations(dir, kGameLayers);
    fs::remove_all(dir);
    EXPECT_EQ(hits.size(), 4u) << joined(hits);
    const std::vector<std::string> expected = {
        "game/model/Up.cpp:2: model → library: game/library/LevelData.h (a layer above)",
        "game/library/Scene.cpp:1: library → engine/nodes: engine/nodes/Sprite.h",
        "game/play/Cross.cpp:2: play → gallery: game/gallery/Card.h (another feature",
        "game/misc/Lost.cpp:0: misc is not in the layer table",
    };
    for (const auto& line : expected) {
        bool found = false;
        for (const auto& hit : hits)
            found = found || hit.find(line) != std::string::npos;
        EXPECT_TRUE(found) << "missing: " << line << "\n" << joined(hits);
    }
}
