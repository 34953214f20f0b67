/*
 * Loads, saves and walks a level's picture. JSON text and MessagePack are both decoded to a JSON
 * value, which passes through fromJson() and readJson() to readShapeJson() for each piece and
 * readCell() for each cell; toJson() is the way back. Block positions are relative to their piece,
 * so the writer and both visit() methods add shape.offset to get absolute cells.
 */
#include "game/model/LevelDataInternal.h"

#include "game/base/JsonOpt.h"
#include "game/model/JsonFloat.h"
#include "game/model/Palette.h"

#include "engine/base/JsonRead.h"

#include <algorithm>
#include <limits>

namespace game {
namespace {

bool readInteger(const nlohmann::json& v, int low, int high, int& out) {
    // A number with a fraction part, even 3.0, is refused. On failure out keeps its value.
    if (!v.is_number_integer())
        return false;
    // Unsigned values are capped before the cast; otherwise 18446744073709551615 would turn into
    // -1 and pass as a coordinate.
    int64_t i =
        v.is_number_unsigned() ? int64_t(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX)) : v.get<int64_t>();
    if (i < low || i > high)
        return false;
    out = int(i);
    return true;
}

// [x, y, c0, c1, ...]: at least one colour; coordinates fit a signed byte and colours a byte.
bool readCell(const nlohmann::json& cell, BlockData& block) {
    if (!cell.is_array() || cell.size() < 3)
        return false;
    int x = 0, y = 0;
    if (!readInteger(cell[0], INT8_MIN, INT8_MAX, x) || !readInteger(cell[1], INT8_MIN, INT8_MAX, y))
        return false;
    block.x = int8_t(x);
    block.y = int8_t(y);
    for (size_t i = 2; i < cell.size(); ++i) {
        int c = 0;
        // A failure here leaves the block partly filled, so callers must drop it.
        if (!readInteger(cell[i], 0, UINT8_MAX, c))
            return false;
        block.colors.push_back(uint8_t(c));
    }
    return true;
}

} // namespace

LevelDataInternal* LevelDataInternal::create() {
    auto* picture = new LevelDataInternal();
    // The new reference is handed to the autorelease pool, so a caller that wants to keep the
    // picture has to retain it.
    picture->autorelease();
    return picture;
}

LevelDataInternal* LevelDataInternal::fromJsonText(const std::string& text) {
    nlohmann::json object = eng::readJson(text);
    if (object.is_discarded())
        return nullptr;
    return fromJson(object);
}

LevelDataInternal* LevelDataInternal::fromJson(const nlohmann::json& object) {
    if (!object.is_object())
        return nullptr;
    LevelDataInternal* picture = create();
    picture->readJson(object);
    return picture;
}

LevelDataInternal* LevelDataInternal::fromMsgPack(const std::vector<uint8_t>& bytes) {
    nlohmann::json object = eng::readMsgpack(bytes);
    if (object.is_discarded())
        return nullptr;
    return fromJson(object);
}

bool readShapeJson(const nlohmann::json& piece, ShapeData& shape) {
    if (!piece.is_array())
        return false;
    // On failure the shape holds the cells read so far, not normalised; readJson() throws such a
    // shape away. An empty array succeeds and gives a piece without blocks.
    for (const nlohmann::json& cell : piece) {
        BlockData block;
        if (!readCell(cell, block))
            return false;
        shape.blocks.push_back(std::move(block));
    }
    shape.normalize();
    return true;
}

void LevelDataInternal::readJson(const nlohmann::json& object) {
    opt(object, "speed", speed);
    if (opt(object, "name", name))
        name = trimWhiteSpace(name);
    auto it = object.is_object() ? object.find("shapes") : object.end();
    if (it == object.end() || !it->is_array())
        return;
    // Cleared only once an array is found, so an object without "shapes" keeps the old pieces,
    // while one whose first piece is malformed ends up with none.
    shapes.clear();
    for (const nlohmann::json& piece : *it) {
        ShapeData shape;
        if (!readShapeJson(piece, shape))
            break;
        shapes.push_back(std::move(shape));
    }
}

nlohmann::json shapeToJson(const ShapeData& shape) {
    nlohmann::json piece = nlohmann::json::array();
    for (const BlockData& block : shape.blocks) {
        // A block at (1, 0) in a piece with offset (3, 2) is written as [4, 2, ...].
        IVec2 p = block.position() + shape.offset;
        nlohmann::json cell = nlohmann::json::array();
        cell.push_back(int(p.x));
        cell.push_back(int(p.y));
        for (uint8_t c : block.colors)
            cell.push_back(unsigned(c));
        piece.push_back(std::move(cell));
    }
    return piece;
}

nlohmann::json LevelDataInternal::shapesToJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const ShapeData& shape : shapes)
        list.push_back(shapeToJson(shape));
    return list;
}

nlohmann::json LevelDataInternal::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    object["name"] = name;
    object["shapes"] = shapesToJson();
    object["speed"] = jsonFloat(speed);
    return object;
}

std::vector<uint8_t> LevelDataInternal::toMsgPack() const {
    return nlohmann::json::to_msgpack(toJson());
}

ShapeData& LevelDataInternal::addShape() {
    // The reference is good only until shapes grows again, since the vector may move its elements.
    return shapes.emplace_back();
}

bool LevelDataInternal::contains(IVec2 p) const {
    return std::any_of(shapes.begin(), shapes.end(), [&](const ShapeData& s) { return !s.isEmpty(p); });
}

void LevelDataInternal::visit(const CellVisitor& fn) const {
    // A cell covered by two pieces is visited twice, in piece order.
    for (const ShapeData& shape : shapes)
        for (const BlockData& block : shape.blocks)
            fn(block.position() + shape.offset);
}

void LevelDataInternal::visit(int frame, const ColorVisitor& fn) const {
    for (const ShapeData& shape : shapes) {
        for (const BlockData& block : shape.blocks) {
            // Cells read from JSON have at least one colour, but pieces filled in by other code
            // may hold blocks with none.
            if (block.colors.empty())
                continue;
            int color = block.colorAt(frame);
            // readCell() accepts colours up to 255, so those beyond the palette are left out here
            // rather than at loading.
            if (color <= kMaxColor)
                fn(block.position() + shape.offset, color);
        }
    }
}

// The longest colour list decides: blocks with 1 and 4 colours give 4 frames, and a picture
// without blocks gives 0.
int LevelDataInternal::getFrameCount() const {
    size_t frames = 0;
    for (const ShapeData& shape : shapes)
        for (const BlockData& block : shape.blocks)
            frames = std::max(frames, block.colors.size());
    return int(frames);
}

std::string trimWhiteSpace(const std::string& text) {
    const char* space = " \t\n\r\f\v";
    size_t first = text.find_first_not_of(space);
    // Covers empty and all-blank text, for which there is no last character to find either. For "
    // ab " first is 2 and last is 3, so two characters are kept.
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

} // namespace game
