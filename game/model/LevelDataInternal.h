#pragma once

#include "game/model/PixelContainer.h"
#include "game/model/ShapeData.h"

#include "engine/base/Ref.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// Seconds per animation frame of a picture that does not say otherwise.
constexpr float kBlockAnimationDuration = 0.5f;

// A level's picture: its pieces, each cell with one colour per frame. Shared by reference count between
// the level cache and the level records that show it.
//
// JSON form: {"name": text, "shapes": [piece, ...], "speed": seconds}; a piece is an array of cells and a
// cell is [x, y, c0, c1, ...] with absolute coordinates and one colour per frame. The same object is the
// content of the packaged level archive's entries, there in MessagePack.
class LevelDataInternal : public eng::Ref, public PixelContainer {
public:
    // A new, empty, self-releasing picture.
    static LevelDataInternal* create();
    // Reads a picture from JSON text or a JSON value; none (nullptr) when the text does not parse or the
    // value is not an object. Members are read leniently (see readJson).
    static LevelDataInternal* fromJsonText(const std::string& text);
    static LevelDataInternal* fromJson(const nlohmann::json& object);
    // Strict MessagePack decoding of the same object; none on malformed input.
    static LevelDataInternal* fromMsgPack(const std::vector<uint8_t>& bytes);

    // Reads "speed", "name" and "shapes" in that order; a missing or ill-typed member keeps its field.
    // Reading of "shapes" stops at the first malformed piece or cell, keeping the pieces before it. The
    // name is trimmed of white space at both ends.
    void readJson(const nlohmann::json& object);
    nlohmann::json toJson() const;
    std::vector<uint8_t> toMsgPack() const;

    // The pieces as their JSON array (absolute cells).
    nlohmann::json shapesToJson() const;

    ShapeData& addShape();

    bool contains(IVec2 p) const override;
    void visit(const CellVisitor& fn) const override;
    void visit(int frame, const ColorVisitor& fn) const override;
    int getFrameCount() const override;
    float getSpeed() const override { return speed; }

    float speed = kBlockAnimationDuration;
    std::string name;
    std::vector<ShapeData> shapes;

protected:
    LevelDataInternal() = default;
};

// Reads one piece ([cell, ...]) into `shape` and normalises it; false when the piece is malformed.
bool readShapeJson(const nlohmann::json& piece, ShapeData& shape);
// The piece with absolute cells: [x, y, colours...], x and y signed, colours unsigned.
nlohmann::json shapeToJson(const ShapeData& shape);

// White space removed at both ends.
std::string trimWhiteSpace(const std::string& text);

} // namespace game
