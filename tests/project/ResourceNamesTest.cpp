// Every resource name the code uses exists in the packaged resources. The check scans the sources for
// string literals that name resources ("res/v2.png", "sfx/click.mp3", "color/c_%d.png"), expands name
// formats over the values listed in assets/resource_names.json (the manifest that also lists the names the
// code builds at run time), and looks each name up among the files below build/res and the frames of its
// atlases.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string. For the manifest that makes the JSON
// parser throw, which missingResources turns into a problem line.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Files below the resource root (as "res/v2.png") and the frames of every atlas plist there.
std::set<std::string> availableNames(const fs::path& resRoot) {
    std::set<std::string> names;
    // A key counts as a frame name only when its dict opens with the key "frame". The outer
    // "frames" key is passed over, because its dict opens with a frame's name instead.
    static const std::regex frame(R"(<key>([^<]+)</key>\s*<dict>\s*<key>frame</key>)");
    for (const auto& entry : fs::recursive_directory_iterator(resRoot)) {
        if (!entry.is_regular_file())
            continue;
        // The path is taken from the root with forward slashes, so that it compares equal to the
        // literals in the code: <root>/res/ok.png becomes "res/ok.png".
        names.insert(fs::relative(entry.path(), resRoot).generic_string());
        if (entry.path().extension() != ".plist")
            continue;
        std::string text = readFile(entry.path());
        // The matches point into `text`, which therefore has to be a named variable that outlives
        // the loop.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), frame); it != std::sregex_iterator();
             ++it)
            names.insert((*it)[1]);
    }
    return names;
}

// Frame names are global (one sprite-frame cache holds every atlas), so a name defined in two atlases
// draws whichever was loaded last. Each such name, with both atlases.
std::vector<std::string> framesInTwoAtlases(const fs::path& resRoot) {
    // The same pattern as in availableNames. Change both together, or the two checks will disagree
    // on what a frame is.
    static const std::regex frame(R"(<key>([^<]+)</key>\s*<dict>\s*<key>frame</key>)");
    std::map<std::string, std::string> atlasOf;
    std::vector<std::string> problems;
    std::vector<fs::path> plists;
    for (const auto& entry : fs::recursive_directory_iterator(resRoot))
        if (entry.is_regular_file() && entry.path().extension() == ".plist")
            plists.push_back(entry.path());
    // Directory iteration has no fixed order. Sorting makes the atlas named first, and the order
    // of the report, the same on each run.
    std::sort(plists.begin(), plists.end());
    for (const fs::path& plist : plists) {
        const std::string atlas = fs::relative(plist, resRoot).generic_string();
        std::string text = readFile(plist);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), frame); it != std::sregex_iterator();
             ++it) {
            // emplace keeps the first atlas seen for a name, so a frame in atlases a, b and c
            // gives two lines: "a and b", then "a and c". A name repeated inside one atlas is not
            // reported.
            auto [place, added] = atlasOf.emplace((*it)[1], atlas);
            if (!added && place->second != atlas)
                problems.push_back("frame " + place->first + " in " + place->second + " and " + atlas);
        }
    }
    return problems;
}

// One mention of a name or name format. The place is kept with it so that a problem can point to
// the line to change.
struct Use {
    std::string name;
    std::string where; // "file:line", or "resource_names.json"
};

// String literals in C++ sources that look like resource names.
std::vector<Use> resourceLiterals(const std::vector<fs::path>& roots, const fs::path& base) {
    // Group 1 is the text between the quotes, with escaped characters allowed inside. The scan
    // sees lines of text, not C++ tokens, so a quoted name in a comment counts as a use too.
    static const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    // The whole literal has to match. "not a resource.png" fails on its spaces, while "draft.json"
    // passes and needs the manifest's ignore list if it is no resource. '%' is allowed so that
    // name formats are found as well.
    static const std::regex resource(R"(^[A-Za-z0-9_%][A-Za-z0-9_./%-]*\.(png|plist|mp3|json|ttf|ttc)$)");
    std::vector<Use> uses;
    for (const auto& root : roots) {
        // A root that does not exist adds no uses; without this test the directory iterator would
        // throw.
        if (!fs::exists(root))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                for (auto it = std::sregex_iterator(line.begin(), line.end(), literal);
                     it != std::sregex_iterator(); ++it) {
                    std::string text = (*it)[1];
                    if (std::regex_match(text, resource))
                        uses.push_back({text, fs::relative(entry.path(), base).generic_string() + ":" +
                                                  std::to_string(number)});
                }
            }
        }
    }
    return uses;
}

// Expands a printf-style name ("bg/%s_%d.png") over the manifest's values, one list per placeholder:
// a %d takes [low, high] as a range, a %s a list of words. Returns false when the lists do not match.
bool expandFormat(const std::string& format, const nlohmann::json& values, std::vector<std::string>& out) {
    // Group 1 is the zero flag and width, group 2 the kind. Other conversions, such as %u, are not
    // recognised and stay in the name as plain text.
    static const std::regex placeholder(R"(%(0?\d*)([ds]))");
    std::vector<std::smatch> marks;
    for (auto it = std::sregex_iterator(format.begin(), format.end(), placeholder);
         it != std::sregex_iterator(); ++it)
        marks.push_back(*it);
    // The lists are matched to placeholders by position, so their counts must be equal before
    // values[i] is read below.
    if (!values.is_array() || values.size() != marks.size())
        return false;
    // Starts with one empty string, since each placeholder multiplies the results by its choices.
    // "pet/%s_%02d.png" over [["dog"], [1, 2]] grows to "pet/dog", then to "pet/dog_01" and
    // "pet/dog_02", and gets ".png" at the end. An empty list leaves no results, and the function
    // still returns true.
    std::vector<std::string> results{""};
    size_t pos = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        std::string before = format.substr(pos, marks[i].position() - pos);
        std::vector<std::string> choices;
        const auto& list = values[i];
        if (marks[i][2] == "d") {
            if (!list.is_array() || list.size() != 2 || !list[0].is_number_integer() ||
                !list[1].is_number_integer())
                return false;
            // Rebuilds the placeholder with its width, so that the number is padded as in the
            // format: %02d turns 1 into "01".
            std::string spec = "%" + marks[i][1].str() + "d";
            // Both ends are included: [0, 2] gives 0, 1 and 2. A low value above the high one
            // gives no choices.
            for (int v = list[0].get<int>(); v <= list[1].get<int>(); ++v) {
                char buf[32];
                std::snprintf(buf, sizeof buf, spec.c_str(), v);
                choices.push_back(buf);
            }
        } else {
            if (!list.is_array())
                return false;
            for (const auto& word : list)
                choices.push_back(word.get<std::string>());
        }
        std::vector<std::string> next;
        for (const auto& r : results)
            for (const auto& c : choices)
                next.push_back(r + before + c);
        results = std::move(next);
        pos = marks[i].position() + marks[i].length();
    }
    // Adds the text after the last placeholder. `out` is touched only here, past the checks that
    // return false, so a mismatch leaves it as it was.
    for (auto& r : results)
        out.push_back(r + format.substr(pos));
    return true;
}

// The names used by the code and the manifest that are not in the packaged resources, one line each.
std::vector<std::string> missingResources(const std::vector<fs::path>& sourceRoots, const fs::path& base,
                                          const fs::path& manifestPath, const fs::path& resRoot) {
    std::vector<std::string> problems;
    nlohmann::json manifest;
    try {
        manifest = nlohmann::json::parse(readFile(manifestPath));
    } catch (const nlohmann::json::exception& e) {
        // Without a manifest no format can be expanded, so the parser's message is the only
        // problem returned.
        return {manifestPath.string() + ": " + e.what()};
    }
    const auto formats = manifest.value("formats", nlohmann::json::object());
    const auto ignored = manifest.value("ignore", std::vector<std::string>{});
    auto available = availableNames(resRoot);

    std::vector<Use> uses = resourceLiterals(sourceRoots, base);
    // The manifest's formats are checked in their own right, even when no literal in the sources
    // spells them. A format found in both places is expanded once for each, and its missing names
    // are listed under both.
    for (const auto& [format, values] : formats.items())
        uses.push_back({format, "resource_names.json"});
    for (const auto& name : manifest.value("names", std::vector<std::string>{}))
        uses.push_back({name, "resource_names.json"});

    // The key joins name and place: a name used twice on one line is reported once, but on two
    // lines twice.
    std::set<std::string> reported;
    for (const auto& use : uses) {
        // Compared before expansion, so a format is ignored by its own spelling and not by one of
        // the names it yields.
        if (std::find(ignored.begin(), ignored.end(), use.name) != ignored.end())
            continue;
        std::vector<std::string> names;
        if (use.name.find('%') != std::string::npos) {
            // Formats taken from the manifest pass this test by themselves; it catches those
            // written in the sources but not listed.
            if (!formats.contains(use.name)) {
                problems.push_back(use.name + " (" + use.where + "): a name format without its values in " +
                                   "resource_names.json");
                continue;
            }
            if (!expandFormat(use.name, formats[use.name], names)) {
                problems.push_back(use.name + " (" + use.where +
                                   "): its values in resource_names.json do not " + "match its placeholders");
                continue;
            }
        } else {
            names.push_back(use.name);
        }
        for (const auto& name : names)
            if (!available.count(name) && reported.insert(name + use.where).second)
                problems.push_back("missing resource " + name + " (" + use.where + ")");
    }
    return problems;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

} // namespace

TEST(ResourceNames, EveryNameTheCodeUsesExists) {
    const fs::path source = TESSALY_SOURCE_DIR;
    auto problems = missingResources({source / "engine", source / "game", source / "host"}, source,
                                     source / "assets/resource_names.json", TESSALY_RES_DIR);
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(ResourceNames, NoFrameNameIsInTwoAtlases) {
    auto problems = framesInTwoAtlases(TESSALY_RES_DIR);
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// Runs the check on a small made-up tree where some names exist and others do not, to show that it
// reports the missing ones and stays silent on the rest.
TEST(ResourceNames, CheckNamesEachMissingResource) {
    testsupport::TempDir temp;
    const fs::path& dir = temp.path();
    fs::create_directories(dir / "src");
    // The inner "res" is part of the resource names: the root is dir/res, and "res/ok.png" is
    // looked up below it.
    fs::create_directories(dir / "res/res");
    fs::create_directories(dir / "res/sfx");
    // Each case has its own source line, and the expectations below quote those numbers, so a line
    // added in between shifts them.
    std::ofstream(dir / "src/Screen.cpp") << "auto a = \"res/ok.png\";\n"
                                             "play(\"sfx/gone.mp3\"); // the missing one\n"
                                             "frame(\"color/c_%d.png\", i);\n"
                                             "frame(\"pet/%s_%02d.png\", skin, i);\n"
                                             "auto f = \"not a resource.png\"; auto g = \"draft.json\";\n"
                                             "auto h = \"tiles/t_%d.png\";\n";
    std::ofstream(dir / "res/res/ok.png") << "x";
    std::ofstream(dir / "res/res/atlas.plist")
        << "<plist><dict><key>frames</key><dict>"
           "<key>color/c_0.png</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>"
           "<key>color/c_1.png</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>"
           "<key>pet/dog_01.png</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>"
           "<key>pet/dog_02.png</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>"
           "</dict></dict></plist>";
    // The range runs to 2 while the atlas holds only c_0 and c_1, so c_2 must be reported.
    std::ofstream(dir / "names.json") << R"({"formats": {"color/c_%d.png": [[0, 2]],
                                                         "pet/%s_%02d.png": [["dog"], [1, 2]]},
                                             "names": ["runtime/built.png"], "ignore": ["draft.json"]})";

    auto problems = missingResources({dir / "src"}, dir, dir / "names.json", dir / "res");
    std::string report = joined(problems);
    EXPECT_NE(report.find("missing resource sfx/gone.mp3 (src/Screen.cpp:2)"), std::string::npos) << report;
    EXPECT_NE(report.find("missing resource color/c_2.png (src/Screen.cpp:3)"), std::string::npos) << report;
    EXPECT_NE(report.find("missing resource runtime/built.png (resource_names.json)"), std::string::npos)
        << report;
    EXPECT_NE(report.find("tiles/t_%d.png (src/Screen.cpp:6): a name format without its values"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("ok.png"), std::string::npos) << report;
    // Covers dog_01 and dog_02 at once. Both are in the atlas with two digits, so a lost zero
    // padding would show up here as missing names.
    EXPECT_EQ(report.find("dog_0"), std::string::npos) << report;
    // The file exists nowhere in the tree; only the ignore list keeps it out of the report.
    EXPECT_EQ(report.find("draft.json"), std::string::npos) << report;
    EXPECT_EQ(report.find("c_0.png"), std::string::npos) << report;
}
