/*
 * Checks the level compiler from two sides. The PackagedContent tests compile the real assets once
 * for the whole suite and read the written files back through the game's own decoders, holding
 * them to the limits of the board and the puzzle. The LevelCompiler tests write small sources into
 * a temporary folder, compile them and check either the picture that results or the errors and
 * warnings gathered in Diagnostics, with their file and line.
 */
#include "tools/levelc/LevelCompiler.h"
#include "tools/levelc/LevelStats.h"

#include "tests/support/TempDir.h"

#include "engine/base/AutoreleasePool.h"
#include "game/base/LevelIds.h"
#include "game/library/BigLevel.h"
#include "host/desktop/ZipArchive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using levelc::Diagnostics;
using levelc::LevelCompiler;

// The stream is a temporary, closed at the end of the statement, so the text is on disk before a
// compiler reads it.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty vector rather than an error, so callers need a check
// of their own.
std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Joins the errors into one text, so a test can search it for a message and print the whole of it
// on failure.
std::string errorsOf(const Diagnostics& d) {
    std::string out;
    for (const levelc::Diagnostic& e : d.errors())
        out += e.text() + "\n";
    return out;
}

// A valid little level: a 4 x 4 picture in three pieces drawn by hand.
const char kGoodLevel[] = R"(id: 5
name: Little Flag

frame
rrrw
rrww
k...
k...

map
aabb
aabb
c...
c...
)";

// A folder of level sources for one test: its index and the level files named, and a compiler to read it.
struct LevelSources {
    // The index text decides which files are levels in the set; a file written here but not named
    // there is left for the compiler to notice.
    LevelSources(const std::string& indexText,
                 const std::vector<std::pair<std::string, std::string>>& files) {
        writeText(dir.path() / "index.txt", indexText);
        for (const auto& [name, text] : files)
            writeText(dir.path() / name, text);
    }
    bool compile() { return compiler.compileLevels(dir.str(), d); }
    std::string pathOf(const std::string& name) const { return (dir.path() / name).string(); }

    // Members are destroyed in reverse order, so the pool, declared first, outlives the compiler
    // and its levels.
    eng::AutoreleasePool pool;
    testsupport::TempDir dir;
    LevelCompiler compiler;
    Diagnostics d;
};

// The compiled packaged content, built once into a temporary directory from the real sources.
class PackagedContent : public ::testing::Test {
protected:
    // A failed ASSERT leaves this function at once, so the steps stop at the first that fails and
    // its report is printed. The compiler is local: what the tests share afterwards is the output
    // folder, not objects in memory.
    static void SetUpTestSuite() {
        out_ = new testsupport::TempDir();
        eng::AutoreleasePool pool;
        LevelCompiler compiler;
        Diagnostics d;
        const fs::path assets = fs::path(TESSALY_SOURCE_DIR) / "assets";
        ASSERT_TRUE(compiler.compileLevels((assets / "levels").string(), d)) << d.report();
        ASSERT_TRUE(compiler.compileBigPuzzles((assets / "big").string(), d)) << d.report();
        ASSERT_TRUE(compiler.writeArchive(archive(), d)) << d.report();
        ASSERT_TRUE(compiler.writeBigFiles((out_->path() / "big").string(), d)) << d.report();
        ASSERT_TRUE(compiler.writeJson((out_->path() / "json").string(), d)) << d.report();
    }
    static void TearDownTestSuite() {
        delete out_;
        out_ = nullptr;
    }
    static std::string archive() { return (out_->path() / "builtin.dat").string(); }

    // If the entry cannot be read, the failure is noted and a null value returned. A loop over
    // null runs zero times, so tests that loop over it also need a check that something was seen.
    static nlohmann::json index() {
        auto bytes = desktop::ZipArchive::readEntry(archive(), "index");
        EXPECT_TRUE(bytes);
        return bytes ? nlohmann::json::from_msgpack(*bytes) : nlohmann::json();
    }

    static testsupport::TempDir* out_;
};

testsupport::TempDir* PackagedContent::out_ = nullptr;

TEST_F(PackagedContent, IndexListsWholeSectionsOfDistinctBuiltinIds) {
    const nlohmann::json records = index();
    ASSERT_TRUE(records.is_array());
    // Sections hold six levels, so sixty records make ten whole sections.
    EXPECT_GE(records.size(), 60u);
    EXPECT_EQ(records.size() % 6, 0u);
    std::set<int> ids;
    std::set<std::string> names;
    for (const nlohmann::json& record : records) {
        const int id = record.at("id");
        EXPECT_TRUE(game::isBuiltinLevelId(id)) << id;
        // insert() reports false in .second when the value was already there, which turns the set
        // into a test for duplicates.
        EXPECT_TRUE(ids.insert(id).second) << "duplicate id " << id;
        EXPECT_TRUE(names.insert(record.at("name")).second) << "duplicate name " << record.at("name");
        // The index is only the list; each picture lies in an archive entry of its own, named by
        // the id.
        EXPECT_FALSE(record.contains("data"));
    }
}

TEST_F(PackagedContent, EveryPictureDecodesAndKeepsThePuzzleRules) {
    eng::AutoreleasePool pool;
    int animated = 0;
    std::vector<int> pieceCounts;
    for (const nlohmann::json& record : index()) {
        const int id = record.at("id");
        SCOPED_TRACE("level " + std::to_string(id));
        auto bytes = desktop::ZipArchive::readEntry(archive(), std::to_string(id));
        ASSERT_TRUE(bytes);
        eng::RefPtr<game::LevelDataInternal> picture = game::LevelDataInternal::fromMsgPack(*bytes);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->name, record.at("name").get<std::string>());
        EXPECT_GT(picture->speed, 0.f);
        // Counts are gathered in index order, so front() is the first level the player meets.
        pieceCounts.push_back(int(picture->shapes.size()));
        if (picture->getFrameCount() > 1)
            ++animated;
        EXPECT_LE(picture->getFrameCount(), 4);
        // One set for the whole picture, not one for each piece, so a cell claimed by two pieces
        // shows up as a failed insert.
        std::set<game::IVec2> cells;
        for (const game::ShapeData& shape : picture->shapes) {
            ASSERT_FALSE(shape.blocks.empty());
            EXPECT_LE(shape.getBounds().h, 8);
            for (const game::BlockData& block : shape.blocks) {
                // Block positions are relative to their piece: a block at (3, 1) in a piece with
                // offset (6, 7) lies on board cell (9, 8).
                const game::IVec2 cell = block.position() + shape.offset;
                EXPECT_TRUE(cell.x >= 0 && cell.x < 16 && cell.y >= 0 && cell.y < 18);
                EXPECT_TRUE(cells.insert(cell).second) << "pieces overlap";
                // A block carries one colour for each frame, so a block with fewer or more would
                // not fit the picture's animation.
                EXPECT_EQ(int(block.colors.size()), picture->getFrameCount());
                for (uint8_t color : block.colors)
                    EXPECT_TRUE(color >= 1 && color <= 20) << int(color);
            }
        }
    }
    // Without this an empty index would skip the loop above and front() would have nothing to
    // return.
    ASSERT_FALSE(pieceCounts.empty());
    EXPECT_GE(pieceCounts.front(), 3); // the guided first level is small
    EXPECT_LE(pieceCounts.front(), 5);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_LE(pieceCounts[i], 5) << "first section, level " << i;
    // Doubling the count avoids rounding down: of 61 levels 31 must animate, where 61 / 2 would
    // ask for only 30.
    EXPECT_GE(animated * 2, int(pieceCounts.size())) << "at least half the levels animate";
}

// The set ramps up to full boards and every animation moves enough cells to be seen.
TEST_F(PackagedContent, LevelsRampUpAndAnimationsMoveVisibly) {
    eng::AutoreleasePool pool;
    LevelCompiler compiler;
    Diagnostics d;
    // Compiles the sources again, since the warnings and the source file names are needed here and
    // the archive does not hold them.
    ASSERT_TRUE(compiler.compileLevels((fs::path(TESSALY_SOURCE_DIR) / "assets" / "levels").string(), d));
    EXPECT_TRUE(d.warnings().empty()) << d.report();
    const std::vector<levelc::CompiledLevel>& levels = compiler.levels();
    int animated = 0;
    int longAnimations = 0;
    // One slot for each section of six. The level count must be a multiple of six, or i / 6 would
    // run past the last slot.
    std::vector<double> sectionPieces(levels.size() / 6), sectionCells(levels.size() / 6);
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i].source.file);
        const levelc::LevelStats stats = levelc::LevelStats::of(*levels[i].picture);
        // Adding a sixth of each level gives the section's average: six levels of 18 pieces add up
        // to 18.
        sectionPieces[i / 6] += stats.pieces / 6.0;
        sectionCells[i / 6] += stats.cells / 6.0;
        if (stats.animated()) {
            ++animated;
            longAnimations += stats.frames >= 3;
            EXPECT_GE(stats.changedShare(), levelc::LevelStats::kMinChangedShare);
        }
        // Written as a sum because size() is unsigned and size() - 12 would wrap around in a set
        // of fewer than twelve. With 60 levels this holds from i = 48 on.
        if (i + 12 >= levels.size()) {
            EXPECT_GE(stats.pieces, 18) << "the last two sections";
            EXPECT_LE(stats.pieces, 24);
            EXPECT_GE(stats.cells, 230);
        }
    }
    EXPECT_GE(longAnimations * 3, animated) << "a third of the animations have three frames or more";
    // The comparison is strict, so a section whose average only equals that of the one before
    // fails.
    for (size_t s = 1; s < sectionPieces.size(); ++s) {
        EXPECT_GT(sectionPieces[s], sectionPieces[s - 1]) << "section " << s + 1;
        EXPECT_GT(sectionCells[s], sectionCells[s - 1]) << "section " << s + 1;
    }
}

TEST_F(PackagedContent, BigPuzzlesAreSlicedWithinTheBoard) {
    eng::AutoreleasePool pool;
    int animated = 0;
    for (int id = 1; id <= 7; ++id) {
        SCOPED_TRACE("big " + std::to_string(id));
        const std::vector<uint8_t> bytes = readBytes(out_->path() / "big" / (std::to_string(id) + ".dat"));
        eng::RefPtr<game::BigLevel> big = game::BigLevel::fromMsgPack(id, bytes, false);
        ASSERT_TRUE(big);
        // A puzzle counts as big when it exceeds the 16 x 18 board in at least one direction;
        // otherwise it would need no slices.
        EXPECT_TRUE(big->getWidth() > 16 || big->getHeight() > 18);
        if (big->getFrameCount() > 1)
            ++animated;
        std::set<game::IVec2> picture;
        big->visit([&](game::IVec2 cell) { picture.insert(cell); });
        EXPECT_GE(big->getSliceCount(), 4);
        EXPECT_LE(big->getSliceCount(), 8);
        // Shared by the puzzle's slices, so a cell taken by two of them is caught when the second
        // one visits it.
        std::set<game::IVec2> covered;
        for (int i = 0; i < big->getSliceCount(); ++i) {
            const game::BigSlice& slice = big->getSlice(i);
            EXPECT_GE(slice.slices.size(), 2u);
            EXPECT_LE(slice.getBounds().w, 16);
            EXPECT_LE(slice.getBounds().h, 18);
            EXPECT_EQ(slice.getFrameCount(), big->getFrameCount());
            slice.visit([&](game::IVec2 cell) {
                EXPECT_TRUE(picture.count(cell)) << "a slice cell outside the picture";
                EXPECT_TRUE(covered.insert(cell).second) << "slices overlap";
            });
            for (const game::SmallSlice& small : slice.slices)
                EXPECT_LE(small.getBounds().h, 8);
        }
        // With the checks above, equality means that the slices divide the picture exactly: no
        // cell left out, none added and none used twice.
        EXPECT_EQ(covered, picture);
        EXPECT_FALSE(big->getDesc().empty());
        // The description must be there for either value of the last argument.
        EXPECT_FALSE(game::BigLevel::fromMsgPack(id, bytes, true)->getDesc().empty());
        if (id == 7) {
            EXPECT_EQ(big->getSliceCount(), 5); // the burger: its clear events count five slices
        }
    }
    EXPECT_GE(animated, 2);
}

TEST_F(PackagedContent, JsonRecordsCarryTheSamePictures) {
    eng::AutoreleasePool pool;
    std::ifstream in(out_->path() / "json" / "levels.json");
    const nlohmann::json records = nlohmann::json::parse(in);
    // Equal sizes first: the loop below only starts from the JSON records, so a level present in
    // the archive alone would go unseen.
    ASSERT_EQ(records.size(), index().size());
    for (const nlohmann::json& record : records) {
        auto bytes = desktop::ZipArchive::readEntry(archive(), std::to_string(record.at("id").get<int>()));
        ASSERT_TRUE(bytes);
        // The archive entry is decoded and turned back into JSON, so the two output formats are
        // compared by content and not by their bytes.
        EXPECT_EQ(record.at("data"), game::LevelDataInternal::fromMsgPack(*bytes)->toJson());
    }
}

TEST(LevelCompiler, OutputIsTheSameOnEveryRun) {
    eng::AutoreleasePool pool;
    testsupport::TempDir dir;
    writeText(dir.path() / "src" / "index.txt",
              "# Levels in order\n# Section 1: Little flags\na.lvl\nb.lvl\nc.lvl\nd.lvl\ne.lvl\nf.lvl\n");
    // The sources give a number of pieces (3, 4, 3, 4, 3, 4) and no map, so the compiler has to
    // cut the pieces itself. That cutting must come out the same each time.
    const std::string picture = "\nframe\nrrrrgg\nrwrrgg\nrrrbbb\nyyybbb\nyyyllk\n";
    for (int i = 0; i < 6; ++i)
        writeText(dir.path() / "src" / (std::string(1, char('a' + i)) + ".lvl"),
                  "id: " + std::to_string(i + 1) + "\nname: Level " + std::to_string(i) +
                      "\npieces: " + std::to_string(3 + i % 2) + "\n" + picture);
    std::vector<uint8_t> runs[2];
    for (auto& bytes : runs) {
        // A new compiler for each run, so that nothing is carried over from the first. Both write
        // to the same file, whose bytes are read before the next run replaces them.
        LevelCompiler compiler;
        Diagnostics d;
        ASSERT_TRUE(compiler.compileLevels((dir.path() / "src").string(), d)) << d.report();
        ASSERT_TRUE(compiler.writeArchive((dir.path() / "out.dat").string(), d)) << d.report();
        bytes = readBytes(dir.path() / "out.dat");
        // The name comes from the index comment of the form "Section 1: ...". The plain comment
        // above it makes no section.
        EXPECT_EQ(compiler.sectionNames(), std::vector<std::string>{"Little flags"});
    }
    // Two unreadable files would also compare equal, so the first run must have produced
    // something.
    EXPECT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
}

// Each bad level source is refused with a message naming the file and the line at fault.
TEST(LevelCompiler, RefusesBadLevelSources) {
    struct Case {
        const char* what;
        std::string source;
        // Counted from 1 with blank lines included, as an editor shows it.
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"colour above 20", "id: 1\nname: A\npieces: 3\ncolor: q 21\n\nframe\nqqq\nqqq\n", 4,
         "outside the palette"},
        {"colour 0", "id: 1\nname: A\npieces: 3\ncolor: q 0\n\nframe\nqqq\n", 4, "outside the palette"},
        {"a symbol that starts a comment", "id: 1\nname: A\npieces: 3\ncolor: # 4\n\nframe\nrrr\n", 4,
         "not . # or :"},
        {"unknown symbol", "id: 1\nname: A\npieces: 3\n\nframe\nrrr\nrQr\n", 7, "unknown colour symbol 'Q'"},
        {"cell in no piece", "id: 1\nname: A\n\nframe\nrrr\nbbb\nyyy\n\nmap\naaa\nbb.\nccc\n", 11,
         "in no piece"},
        {"piece cell outside the picture", "id: 1\nname: A\n\nframe\nrr.\nbbb\nyyy\n\nmap\naab\nbbb\nccc\n",
         10, "outside the picture"},
        {"piece of 9 rows",
         "id: 1\nname: "
         "A\n\nframe\nrbb\nrbb\nrbb\nryy\nryy\nryy\nryy\nryy\nryy\n\nmap\nabb\nabb\nabb\nacc\nacc\nacc\n"
         "acc\nacc\nacc\n",
         16, "spans 9 rows"},
        {"picture wider than the board", "id: 1\nname: A\npieces: 3\n\nframe\nrrrrrrrrrrrrrrrrr\n", 5,
         "larger than the 16 x 18 board"},
        {"frame changes the cells", "id: 1\nname: A\npieces: 3\n\nframe\nrrr\nrrr\n\nframe\nrrr\nrr.\n", 11,
         "removes the cell"},
        {"unknown symbol in a later frame",
         "id: 1\nname: A\npieces: 3\n\nframe\nrrr\nrrr\n\nframe\nrrr\nrrr\n\nframe\nrrr\nrQr\n", 15,
         "unknown colour symbol 'Q' in column 2"},
        {"a colour defined outside the palette, used in a later frame",
         "id: 1\nname: A\npieces: 3\ncolor: z 33\n\nframe\nrrr\nrrr\n\nframe\nrrr\nrzr\n", 4,
         "outside the palette"},
        {"ragged row", "id: 1\nname: A\npieces: 3\n\nframe\nrrr\nrr\n", 7, "row is 2 cells wide"},
        {"id outside the built-in range", "id: 100000\nname: A\npieces: 3\n\nframe\nrrr\n", 1, "1..99999"},
        {"too few pieces in a map", "id: 1\nname: A\n\nframe\nrrr\nbbb\n\nmap\naaa\nbbb\n", 8, "at least 3"},
        {"count and map", "id: 1\nname: A\npieces: 3\n\nframe\nrrr\n\nmap\naaa\n", 3, "not both"},
        {"unknown key", "id: 1\nname: A\npieces: 3\nspeeed: 2\n\nframe\nrrr\n", 4, "unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelSources sources("bad.lvl\n", {{"bad.lvl", c.source}});
        EXPECT_FALSE(sources.compile());
        const std::string where = sources.pathOf("bad.lvl") + ":" + std::to_string(c.line) + ": ";
        const std::string errors = errorsOf(sources.d);
        // Place and message are searched for separately in the joined errors, so further errors
        // about the same source do not fail the case.
        EXPECT_NE(errors.find(where), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

// An animation is measured by the drawn colours: recolouring a cell to the same brown is no change.
TEST(LevelCompiler, WarnsAboutAnimationsThatChangeTooFewCells) {
    struct Case {
        const char* what;
        const char* secondFrame;
        int changedCells;
        bool warned;
    };
    // The first frame has four rows of five cells, so one cell is 5 %. The limit is 15 % and
    // reaching it is enough: three changed cells pass without a warning, one does not. In the
    // second case five symbols change from n to N, but the count stays 0.
    const Case cases[] = {
        {"one cell of twenty", "nnnnn\nrrrrr\nbbbbb\nbbbbk", 1, true},
        {"a swap of two look-alike browns", "NNNNN\nrrrrr\nbbbbb\nbbbbb", 0, true},
        {"three cells of twenty", "nnnnn\nrrrrr\nbbbbb\nbkkkb", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelSources sources(
            "wave.lvl\n",
            {{"wave.lvl", std::string("id: 1\nname: A\npieces: 3\n\nframe\nnnnnn\nrrrrr\nbbbbb\n"
                                      "bbbbb\n\nframe\n") +
                              c.secondFrame + "\n"}});
        ASSERT_TRUE(sources.compile()) << sources.d.report();
        const Diagnostics& d = sources.d;
        const LevelCompiler& compiler = sources.compiler;
        const levelc::LevelStats stats = levelc::LevelStats::of(*compiler.levels().at(0).picture);
        EXPECT_EQ(stats.cells, 20);
        EXPECT_EQ(stats.frames, 2);
        EXPECT_EQ(stats.changedCells, c.changedCells);
        ASSERT_EQ(d.warnings().size(), c.warned ? 1u : 0u) << d.report();
        if (c.warned) {
            EXPECT_EQ(d.warnings()[0].line, 11) << "the second frame";
            EXPECT_NE(d.warnings()[0].message.find("15 %"), std::string::npos);
        }
        const std::string report = levelc::levelReport(compiler.levels(), 6);
        // The report marks a level that was warned about as still-looking; otherwise it gives the
        // share, here 3 * 5 = 15 %.
        EXPECT_NE(report.find(c.warned ? "still-looking" : std::to_string(c.changedCells * 5) + " %"),
                  std::string::npos)
            << report;
    }
}

TEST(LevelCompiler, RefusesDuplicateIdsAndUnlistedLevels) {
    LevelSources sources("# two levels\nfirst.lvl\nsecond.lvl\n",
                         {{"first.lvl", kGoodLevel},
                          {"second.lvl", std::string("# the same id again\n") + kGoodLevel},
                          {"stray.lvl", kGoodLevel}});
    EXPECT_FALSE(sources.compile());
    const std::string errors = errorsOf(sources.d);
    EXPECT_NE(errors.find(sources.pathOf("second.lvl") + ":2: id 5 is already the id of"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find(sources.pathOf("stray.lvl") + ": the level is not listed"), std::string::npos)
        << errors;
}

TEST(LevelCompiler, PlacesAHandCutLevelInTheMiddleOfTheBoard) {
    LevelSources sources("flag.lvl\n", {{"flag.lvl", kGoodLevel}});
    ASSERT_TRUE(sources.compile()) << sources.d.report();
    // The corner follows from centring on the 16 x 18 board: (16 - 4) / 2 = 6 and (18 - 4) / 2 =
    // 7. Source rows run from the top down while y grows upwards, so the first row of the frame
    // lands on y = 10.
    const game::LevelDataInternal& picture = *sources.compiler.levels().at(0).picture;
    ASSERT_EQ(picture.shapes.size(), 3u);
    // A 4 x 4 picture sits with its lower-left corner at (6, 7); the first piece is the pole (lowest cells).
    EXPECT_EQ(picture.shapes[0].offset, game::IVec2(6, 7));
    // Piece c of the map: the two k cells of the left column, at y 7 and 8.
    EXPECT_EQ(picture.shapes[0].blocks.size(), 2u);
    EXPECT_TRUE(picture.contains({9, 10})); // the white corner at the top right
    EXPECT_FALSE(picture.contains({7, 8})); // empty
    int white = 0;
    // Counts the cells drawn in colour 8, which is what the symbol w stands for: one in the top
    // row and two in the row below.
    picture.visit(0, [&](game::IVec2, int color) { white += color == 8; });
    EXPECT_EQ(white, 3);
}

// Compiling a single level succeeds; it is writing the archive that asks for a multiple of six.
// The refusal must not leave a file behind.
TEST(LevelCompiler, ArchiveNeedsWholeSections) {
    LevelSources sources("flag.lvl\n", {{"flag.lvl", kGoodLevel}});
    ASSERT_TRUE(sources.compile());
    EXPECT_FALSE(sources.compiler.writeArchive(sources.pathOf("out.dat"), sources.d));
    EXPECT_NE(errorsOf(sources.d).find("sections of six"), std::string::npos);
    EXPECT_FALSE(fs::exists(sources.pathOf("out.dat")));
}

// A small big puzzle: 20 x 4 cells in two slices.
std::string bigSource(const std::string& slices) {
    std::string out = "id: 1\npieces: 2\ndesc.en: Test\ndesc.zh: 测试\ncolor: a #FF0000\ncolor: b #00FF00\n" +
                      slices + "\nframe\n";
    // This frame is appended to whatever the caller passes, so a caller that includes a frame of
    // its own gets a puzzle of two frames.
    for (int row = 0; row < 4; ++row)
        out += "aaaaabbbbbaaaaabbbbb\n";
    return out;
}

TEST(LevelCompiler, RefusesBadBigPuzzleSources) {
    struct Case {
        const char* what;
        std::string slices;
        // 0 means that no line is checked, for a fault that is expected by its message alone.
        int line;
        const char* message;
    };
    const std::string twoSlices = "slice: 0 0 10 4\nslice: 10 0 10 4\n";
    const std::string fullRows = "aaaaabbbbbaaaaabbbbb\naaaaabbbbbaaaaabbbbb\naaaaabbbbbaaaaabbbbb";
    // Slices are given as x, y, width and height on a picture of 20 x 4. One from x = 8 meets one
    // that covers 0..9 first at (8, 0); one of width 9 from x = 10 ends at 18 and leaves column 19
    // uncovered; one of width 12 from x = 10 would reach 22.
    const Case cases[] = {
        {"bad speed", twoSlices + "speed: 0", 9, "positive number of seconds"},
        {"seed out of range", twoSlices + "seed: -1", 9, "0..4294967295"},
        {"unknown symbol", twoSlices + "\nframe\naaaaabbbbbaaaaabbbbQ\n" + fullRows, 11,
         "unknown colour symbol 'Q' in column 20"},
        // The second frame (the fixture's) fills a cell the first leaves empty.
        {"frame changes the cells", twoSlices + "\nframe\naaaaabbbbbaaaaabbbb.\n" + fullRows, 16,
         "frame 2 adds the cell in column 20"},
        {"overlapping slices", "slice: 0 0 10 4\nslice: 8 0 12 4", 8, "slice 2 overlaps slice 1 at (8, 0)"},
        {"a cell in no slice", "slice: 0 0 10 4\nslice: 10 0 9 4", 0, "is in no slice"},
        {"slice larger than the board", "slice: 0 0 17 4\nslice: 17 0 3 4", 7,
         "larger than the 16 x 18 board"},
        {"slice outside the picture", "slice: 0 0 10 4\nslice: 10 0 12 4", 8, "outside the picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        writeText(dir.path() / "test.big", bigSource(c.slices));
        LevelCompiler compiler;
        Diagnostics d;
        EXPECT_FALSE(compiler.compileBigPuzzles(dir.str(), d));
        const std::string errors = errorsOf(d);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        if (c.line > 0) {
            EXPECT_NE(errors.find("test.big:" + std::to_string(c.line) + ": "), std::string::npos) << errors;
        }
    }
}

TEST(LevelCompiler, BigPuzzleFileHasTheGameLayout) {
    testsupport::TempDir dir;
    writeText(dir.path() / "test.big", bigSource("slice: 0 0 10 4\nslice: 10 0 10 4 color #123456"));
    LevelCompiler compiler;
    Diagnostics d;
    // The result is not checked, because the missing ids are errors and the call cannot succeed.
    // The last line of the test looks for one of those errors.
    compiler.compileBigPuzzles(dir.str(), d); // ids 2..7 are missing; the one puzzle is still built
    ASSERT_EQ(compiler.bigPuzzles().size(), 1u) << d.report();
    const nlohmann::json& big = compiler.bigPuzzles()[0].object;
    EXPECT_EQ(big["w"], 20);
    EXPECT_EQ(big["h"], 4);
    EXPECT_EQ(big["frames"], 1);
    // Colours are stored with the alpha byte in front, so #FF0000 becomes 0xFFFF0000.
    EXPECT_EQ(big["palette"], nlohmann::json({0xFFFF0000u, 0xFF00FF00u}));
    // Bitmap values count palette entries from 1, so the first colour is 1 and not 0.
    EXPECT_EQ(big["bitmap"][0], 1); // (0, 0): red, palette entry 1
    EXPECT_EQ(big["bitmap"][5], 2); // (5, 0): green
    // A colour given on the slice's own line is taken as it is; the slice without one gets a
    // computed colour.
    EXPECT_EQ(big["slices"][1]["color"], 0xFF123456u);
    // The average of red and green is about (127, 127, 0). Moving halfway to white gives (191,
    // 191, 127), which is BF BF 7F.
    EXPECT_EQ(big["slices"][0]["color"], 0xFFBFBF7Fu); // average of 20 red and 20 green cells, lightened
    EXPECT_EQ(big["slices"][0]["slices"].size(), 2u);
    EXPECT_EQ(big["desc"]["zh"], "测试");
    EXPECT_NE(errorsOf(d).find("no big puzzle with id 2"), std::string::npos);
}

} // namespace
