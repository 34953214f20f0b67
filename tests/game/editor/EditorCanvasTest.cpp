/*
 * Exercises the level editor's drawing model: painting, masks, frames, moving, mirroring, and
 * conversion to and from pictures and drafts. A canvas holds blocks with one colour per frame and,
 * apart from them, a mask colour per cell; touching cells of one mask colour form a piece. The
 * tests build canvases from text rows, by painting or from JSON, then compare cells and pieces
 * after each operation. Conversion to a picture depends on check finding no problem, so the two
 * are tested together.
 */
#include "game/editor/EditorCanvas.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "game/editor/EditorTexts.h"
#include "game/model/LevelDataInternal.h"

#include <gtest/gtest.h>

#include <string>

using namespace game;

namespace {

// A canvas from rows of text, top row first: '.' empty, a letter a piece (its mask colour a=0, b=1, ...)
// with colour 1 + (letter - 'a'), '#' a block without a mask. The rows sit at the bottom of the board.
EditorCanvas canvasOf(const std::vector<std::string>& rows, int xOffset = 0) {
    EditorCanvas canvas;
    for (size_t r = 0; r < rows.size(); ++r) {
        // Text runs downwards and the board upwards: of two rows, the first gets y = 1 and the
        // last y = 0.
        const int y = int(rows.size() - 1 - r);
        for (size_t x = 0; x < rows[r].size(); ++x) {
            const char c = rows[r][x];
            if (c == '.')
                continue;
            const IVec2 cell(int(x) + xOffset, y);
            // For example 'c' gives block colour 3 and mask colour 2. '#' gets colour 1 like 'a',
            // but no mask entry, which is what check reports as unmarked.
            canvas.blocks.push_back({cell, {uint8_t(c == '#' ? 1 : 1 + (c - 'a'))}});
            if (c != '#')
                canvas.masks[cell] = uint8_t(c - 'a');
        }
    }
    return canvas;
}

TEST(EditorCanvasTest, ConversionToALevelOrWhatIsWrong) {
    eng::AutoreleasePool pool;
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int problem;
        // Zero means the drawing converts. Three pieces are the fewest accepted and eight rows the
        // tallest. In the nine-row case 'a' fills all nine rows while 'c' fills only eight, so 'a'
        // alone causes the refusal.
        int pieces;
    } cases[] = {
        {"three pieces", {"aabbcc", "aabbcc"}, 0, 3},
        {"corner contact joins one colour", {"a.bc", ".abc"}, 0, 3},
        {"same colour apart is two pieces", {"a.a.b"}, 0, 3},
        {"touching colours stay apart", {"ab", "ac"}, 0, 3},
        {"two pieces", {"aabb"}, kTextTooFewPieces, 0},
        {"unmarked block", {"aab#c"}, kTextNotMarked, 0},
        {"piece of 9 rows", {"ab", "ac", "ac", "ac", "ac", "ac", "ac", "ac", "ac"}, kTextPieceTooTall, 0},
        {"piece of 8 rows", {"ac", "ac", "ac", "ac", "ac", "ac", "ac", "bc"}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditorCanvas canvas = canvasOf(c.rows);
        EXPECT_EQ(canvas.check().text, c.problem);
        // Conversion is tried for faulty drawings too: it must return null by itself, without
        // relying on the caller to run check first.
        eng::RefPtr<LevelDataInternal> picture(canvas.toPicture(0.25f));
        if (c.problem) {
            EXPECT_EQ(picture.get(), nullptr);
            continue;
        }
        ASSERT_TRUE(picture);
        EXPECT_EQ(int(picture->shapes.size()), c.pieces);
        EXPECT_FLOAT_EQ(picture->speed, 0.25f);
        int cells = 0;
        for (const ShapeData& shape : picture->shapes) {
            // Blocks of a piece are stored relative to its own lower left corner, so the bounds
            // start at 0, 0 and the place on the board is kept in the offset alone.
            const IRect bounds = shape.getBounds();
            EXPECT_EQ(bounds.x, 0);
            EXPECT_EQ(bounds.y, 0);
            for (const BlockData& block : shape.blocks) {
                // Offset plus position must give back a cell of the canvas, with its colours
                // unchanged.
                const IVec2 cell = shape.offset + block.position();
                ASSERT_NE(canvas.find(cell), nullptr);
                EXPECT_EQ(block.colors, canvas.find(cell)->colors);
                ++cells;
            }
        }
        // The loop shows that no cell was invented; the equal count shows that none was left out.
        EXPECT_EQ(cells, canvas.blockCount());
    }
}

TEST(EditorCanvasTest, BlockOffTheBoardIsRefusedFirst) {
    // A draft may hold cells off the board; such a drawing moves freely until it is back on.
    EditorCanvas canvas = EditorCanvas::fromDraft(nlohmann::json::parse(
        R"({"blocks":[[-1,0,1],[0,0,1],[1,0,2],[2,0,2],[3,0,3],[4,0,3]],"masks":[[-1,0,0],[0,0,0],[1,0,1],[2,0,1],[3,0,2],[4,0,2]]})"));
    EXPECT_EQ(canvas.check().text, kTextOffBoard);
    EXPECT_EQ(canvas.toPicture(0.5f), nullptr);
    // With a block at x = -1 the edge check is off, so even a move further out succeeds. The left
    // edge goes from -1 to -2, and two moves to the right bring it to 0.
    EXPECT_TRUE(canvas.move(kDirLeft));
    EXPECT_EQ(canvas.bounds().x, -2);
    EXPECT_TRUE(canvas.move(kDirRight));
    EXPECT_TRUE(canvas.move(kDirRight));
    EXPECT_FALSE(canvas.check()) << "back on the board, three pieces";
}

TEST(EditorCanvasTest, TooTallPieceIsNamed) {
    // Column b has 3 + 5 + 1 = 9 rows, c has 3 + 5 = 8 and a has 3.
    const EditorCanvas canvas = canvasOf({"abc", "abc", "abc", ".bc", ".bc", ".bc", ".bc", ".bc", ".b."});
    const CanvasProblem problem = canvas.check();
    ASSERT_EQ(problem.text, kTextPieceTooTall);
    // The problem carries an index into groups(), not a mask colour, so it has to be looked up
    // there.
    EXPECT_EQ(canvas.groups()[size_t(problem.group)].mask, 1) << "b spans nine rows, c only eight";
}

TEST(EditorCanvasTest, FramesAndCutterOutputBecomePieces) {
    eng::AutoreleasePool pool;
    EditorCanvas canvas = canvasOf({"aaaaa", "aaaaa", "aaaaa"});
    // Leaves fifteen blocks without masks, the state of a drawing that has not been cut yet.
    canvas.masks.clear();
    ASSERT_TRUE(canvas.paint({0, 0}, 7, 2)); // frame 3 of one block: [1] padded to [1, 1, 7]
    EXPECT_EQ(canvas.find({0, 0})->colors, (std::vector<uint8_t>{1, 1, 7}));
    // Set by hand to match the three colours just painted; the picture must report the same number
    // further down.
    canvas.frameCount = 3;

    // A fixed seed keeps the cut the same from run to run.
    std::mt19937 random(7);
    // Sixteen pieces cannot be made from fifteen blocks. The refusal must also leave the masks
    // empty instead of half filled.
    EXPECT_FALSE(canvas.autoCut(16, &random)) << "more pieces than blocks";
    EXPECT_TRUE(canvas.masks.empty());
    ASSERT_TRUE(canvas.autoCut(4, &random));
    // Every block belongs to a piece after a successful cut, otherwise check would report an
    // unmarked one.
    EXPECT_EQ(canvas.masks.size(), 15u);
    ASSERT_FALSE(canvas.check()) << canvas.check().text;
    eng::RefPtr<LevelDataInternal> picture(canvas.toPicture(0.5f));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->getFrameCount(), 3);
    // The pieces are compared with the canvas's own grouping, since that is what the conversion
    // works from.
    EXPECT_EQ(picture->shapes.size(), canvas.groups().size());
    int cells = 0;
    for (const ShapeData& shape : picture->shapes)
        cells += int(shape.blocks.size());
    EXPECT_EQ(cells, 15);

    // Back to a canvas: the same cells and colours; pieces get mask colours in order.
    const EditorCanvas back = EditorCanvas::fromPicture(*picture);
    EXPECT_EQ(back.frameCount, 3);
    EXPECT_EQ(back.blockCount(), 15);
    EXPECT_EQ(back.find({0, 0})->colors, (std::vector<uint8_t>{1, 1, 7}));
    EXPECT_EQ(back.groups().size(), picture->shapes.size());
    EXPECT_FALSE(back.check());
}

TEST(EditorCanvasTest, PiecesFourteenApartShareAMaskColour) {
    eng::AutoreleasePool pool;
    eng::RefPtr<LevelDataInternal> picture(LevelDataInternal::create());
    // Fifteen one-block pieces in a row, one more than there are mask colours, so the numbering
    // has to wrap.
    for (int i = 0; i < 15; ++i) {
        ShapeData& shape = picture->addShape();
        shape.blocks.push_back({0, 0, {uint8_t(1 + i)}});
        shape.offset = IVec2(i, 0);
    }
    picture->shapes[3].blocks[0].colors = {25}; // not a palette colour: skipped
    const EditorCanvas canvas = EditorCanvas::fromPicture(*picture);
    EXPECT_EQ(canvas.blockCount(), 14);
    EXPECT_EQ(canvas.masks.at({0, 0}), 0);
    // Piece 3 is dropped but still uses up its number: piece 13 keeps mask 13, and piece 14 wraps
    // to 14 - 14 = 0. The two pieces with mask 0 do not touch, so they stay separate.
    EXPECT_EQ(canvas.masks.at({13, 0}), 13);
    EXPECT_EQ(canvas.masks.at({14, 0}), 0);
}

TEST(EditorCanvasTest, PaintingOnFramesAndTheEraser) {
    EditorCanvas canvas;
    EXPECT_TRUE(canvas.paint({0, 0}, 3, 0)) << "the corner cell paints";
    EXPECT_FALSE(canvas.paint({0, 0}, 3, 0)) << "same colour again changes nothing";
    // Columns run from 0 to 15, so 16 is the first one outside.
    EXPECT_FALSE(canvas.paint({16, 0}, 3, 0)) << "off the board";
    canvas.insertFrame(0);
    EXPECT_EQ(canvas.frameCount, 2);
    // Frame 0 decides which blocks exist. Later frames can recolour a block but neither add nor
    // remove one.
    EXPECT_FALSE(canvas.paint({1, 0}, 3, 1)) << "no new block on a later frame";
    EXPECT_FALSE(canvas.paint({0, 0}, EditorCanvas::kEraser, 1)) << "the eraser keeps blocks on later frames";
    EXPECT_TRUE(canvas.paint({0, 0}, 5, 1));
    // The block still had the single colour 3, which counts for all frames. Painting frame 1
    // extends the list and leaves frame 0 as it was.
    EXPECT_EQ(canvas.find({0, 0})->colors, (std::vector<uint8_t>{3, 5}));
    ASSERT_TRUE(canvas.setMask({0, 0}, 2));
    EXPECT_FALSE(canvas.setMask({1, 1}, 2)) << "masks only on blocks";
    EXPECT_TRUE(canvas.paint({0, 0}, EditorCanvas::kEraser, 0));
    EXPECT_TRUE(canvas.empty());
    EXPECT_TRUE(canvas.masks.empty()) << "erasing takes the mask along";
}

TEST(EditorCanvasTest, FramesInsertedAndDeleted) {
    EditorCanvas canvas;
    // The first block has a colour for each frame; the second has a single one that stands for all
    // three.
    canvas.blocks = {{{0, 0}, {1, 2, 3}}, {{1, 0}, {4}}};
    canvas.frameCount = 3;
    // The new frame is a copy of the one at the given index: frame 2 has colour 3, so {1, 2, 3}
    // becomes {1, 2, 3, 3}. The one-colour list needs no change.
    canvas.insertFrame(2);
    EXPECT_EQ(canvas.frameCount, 4);
    EXPECT_EQ(canvas.blocks[0].colors, (std::vector<uint8_t>{1, 2, 3, 3}));
    EXPECT_EQ(canvas.blocks[1].colors, (std::vector<uint8_t>{4}));
    // Removes the second entry, the colour 2, and leaves {1, 3, 3}.
    ASSERT_TRUE(canvas.deleteFrame(1));
    EXPECT_EQ(canvas.blocks[0].colors, (std::vector<uint8_t>{1, 3, 3}));
    EXPECT_EQ(canvas.blocks[1].colors, (std::vector<uint8_t>{4})) << "a one-colour list keeps its colour";
    canvas.frameCount = 1;
    EXPECT_FALSE(canvas.deleteFrame(0)) << "the last frame stays";
}

TEST(EditorCanvasTest, MovingStopsAtTheEdgeOnlyForADrawingOnTheBoard) {
    // The cells are x = 13, 14 and 15 at y = 0, so the drawing touches the right and the bottom
    // edge at once.
    EditorCanvas canvas = canvasOf({"abc"}, 13); // touches the right edge
    EXPECT_FALSE(canvas.move(kDirRight));
    EXPECT_FALSE(canvas.move(kDirDown));
    ASSERT_TRUE(canvas.move(kDirLeft));
    EXPECT_TRUE(canvas.find({12, 0}));
    EXPECT_EQ(canvas.masks.at({12, 0}), 0) << "masks move along";
    // The old rightmost cell must lose its mask, or a mask would remain where no block is.
    EXPECT_EQ(canvas.masks.count({15, 0}), 0u);
    EditorCanvas empty;
    // An empty canvas has no block that could hit an edge, so the move counts as done.
    EXPECT_TRUE(empty.move(kDirUp));
}

TEST(EditorCanvasTest, DraftRoundTripAndLenientReading) {
    EditorCanvas canvas;
    // One block with two colours and one with a single colour, to show that a short list is
    // written as it is and not padded.
    canvas.blocks = {{{3, 0}, {5, 7}}, {{4, 0}, {5}}};
    canvas.masks = {{{3, 0}, 0}, {{4, 0}, 0}};
    canvas.frameCount = 2;
    const nlohmann::json draft = canvas.toDraft();
    // Each entry is x, y and then the colours or the mask. The frame count is not written; reading
    // takes it from the longest colour list, here 2.
    EXPECT_EQ(draft.dump(), R"({"blocks":[[3,0,5,7],[4,0,5]],"masks":[[3,0,0],[4,0,0]]})");
    EXPECT_EQ(EditorCanvas::fromDraft(draft), canvas);
    EXPECT_TRUE(EditorCanvas().toDraft().is_null());
    EXPECT_EQ(EditorCanvas::fromDraft(nullptr), EditorCanvas());

    // Faulty entries are dropped one by one and the rest is still read. [2,3,25,4] keeps only the
    // 4, [5,5,0,21] has no valid colour left and disappears, and the text entries are ignored. A
    // cell off the board is kept, since a draft may hold one.
    const EditorCanvas read = EditorCanvas::fromDraft(nlohmann::json::parse(
        R"({"blocks":[[2,3,25,4],[2,3,6],[5,5,0,21],"x",[1,1,"c"],[-1,0,9,9,9]],
            "masks":[[2,3,1],[7,7,1],[2,3,30]]})"));
    ASSERT_EQ(read.blockCount(), 2);
    EXPECT_EQ(read.blocks[0], (CanvasBlock{{2, 3}, {4}})) << "colours above 20 dropped, second block ignored";
    EXPECT_EQ(read.blocks[1], (CanvasBlock{{-1, 0}, {9, 9, 9}}));
    // Comes from the longest list that survives, {9, 9, 9}.
    EXPECT_EQ(read.frameCount, 3);
    EXPECT_EQ(read.masks, (std::map<IVec2, uint8_t>{{{2, 3}, 1}})) << "no mask without a block";
}

TEST(EditorCanvasTest, MirrorPaintsTheImageCells) {
    using Cells = std::vector<IVec2>;
    // The cell itself comes first, then its images. On this board x turns into 15 - x and y into
    // 17 - y, so 2 becomes 13 and 8 becomes 9. Both sums are odd, so a cell is never its own image
    // and the list holds no duplicates.
    EXPECT_EQ(EditorCanvas::mirrored({2, 5}, false, false), (Cells{{2, 5}}));
    EXPECT_EQ(EditorCanvas::mirrored({2, 5}, true, false), (Cells{{2, 5}, {13, 5}}));
    EXPECT_EQ(EditorCanvas::mirrored({7, 0}, true, false), (Cells{{7, 0}, {8, 0}})) << "beside the axis";
    EXPECT_EQ(EditorCanvas::mirrored({8, 0}, true, false), (Cells{{8, 0}, {7, 0}}));
    // With both axes the order is the cell, its image in x, its image in y and the one in both:
    // the four corners of the board.
    EXPECT_EQ(EditorCanvas::mirrored({0, 0}, true, true), (Cells{{0, 0}, {15, 0}, {0, 17}, {15, 17}}));
    EXPECT_EQ(EditorCanvas::mirrored({3, 8}, false, true), (Cells{{3, 8}, {3, 9}}));
}

} // namespace
