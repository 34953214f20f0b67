/*
 * Decodes a packaged picture and answers questions about its cells, slices and progress. readJson
 * is all or nothing: it fills local values, checks them, and only then moves them into the fields.
 * The cell queries all go through getColor, whose indexing depends on those checks. Progress is
 * not held here but read from BigLevelStore by id, and the finish count, cut to the number of
 * slices, decides the last slice, the next one, and whether the puzzle is finished or locked.
 */
#include "game/library/BigLevel.h"

#include "game/base/JsonOpt.h"
#include "game/library/BigLevelStore.h"

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"

namespace game {
namespace {

// A number of the file, clamped to T's range (the file is packaged, but a damaged one must not make a
// conversion undefined); a value that is no number throws like nlohmann's own get<T>().
template <typename T>
T number(const nlohmann::json& v) {
    // Using the library's own exception lets the one catch in readJson treat a bad number like a
    // missing key.
    if (!v.is_number())
        throw nlohmann::json::type_error::create(302, "number expected", &v);
    return jsonopt::clampedNumber<T>(v);
}

template <typename T>
std::vector<T> numbers(const nlohmann::json& v) {
    if (!v.is_array())
        throw nlohmann::json::type_error::create(302, "array expected", &v);
    std::vector<T> out;
    out.reserve(v.size());
    for (const nlohmann::json& element : v)
        out.push_back(number<T>(element));
    return out;
}

} // namespace

BigLevel* BigLevel::create(int id) {
    auto* level = new BigLevel(id);
    level->autorelease();
    return level;
}

BigLevel* BigLevel::fromMsgPack(int id, const std::vector<uint8_t>& bytes, bool chinese) {
    nlohmann::json object = eng::readMsgpack(bytes);
    if (!object.is_object())
        return nullptr;
    BigLevel* level = create(id);
    // The level from create is already autoreleased, so a rejected one needs no release here.
    return level->readJson(object, chinese) ? level : nullptr;
}

bool BigLevel::readJson(const nlohmann::json& object, bool chinese) {
    try {
        const int width = number<int>(object.at("w"));
        const int height = number<int>(object.at("h"));
        const int frames = number<int>(object.at("frames"));
        const float seconds = number<float>(object.at("speed"));
        std::vector<uint32_t> colors = numbers<uint32_t>(object.at("palette"));
        std::vector<uint8_t> cells = numbers<uint8_t>(object.at("bitmap"));
        // Sizes are proved positive before the casts to size_t, where a negative one would become
        // huge. A picture of 40 by 30 with 2 frames must have exactly 2400 cells.
        if (width <= 0 || height <= 0 || frames <= 0 || width > 127 || height > 127 ||
            cells.size() != size_t(width) * size_t(height) * size_t(frames))
            return false;
        // Cell values count palette entries from 1, so with 3 colours 0 to 3 pass and 4 is
        // refused. getColor indexes the palette without a further check.
        for (uint8_t k : cells)
            if (k > colors.size())
                return false;
        std::vector<BigSlice> parts;
        for (const nlohmann::json& part : object.at("slices")) {
            BigSlice slice;
            slice.color = number<uint32_t>(part.at("color"));
            for (const nlohmann::json& small : part.at("slices")) {
                SmallSlice piece;
                const std::vector<int> flat = numbers<int>(small);
                // One pair per cell; a trailing unpaired value is ignored.
                for (size_t i = 0; i + 1 < flat.size(); i += 2)
                    piece.addCell({flat[i], flat[i + 1]});
                slice.slices.push_back(std::move(piece));
            }
            parts.push_back(std::move(slice));
        }
        // Read before the first field is assigned, so a missing text throws while the level is
        // still unchanged.
        const std::string text = object.at("desc").at(chinese ? "zh" : "en").get<std::string>();
        w = width;
        h = height;
        frameCount = frames;
        speed = seconds;
        palette = std::move(colors);
        bitmap = std::move(cells);
        slices = std::move(parts);
        desc = text;
    } catch (const nlohmann::json::exception& e) {
        eng::log("big puzzle %d: %s", id, e.what());
        return false;
    }
    // Done last, when the slices are in their final vector and the file has been accepted.
    for (BigSlice& slice : slices)
        slice.setParent(this);
    return true;
}

uint32_t BigLevel::getColor(int x, int y, int frame) const {
    if (x < 0 || y < 0 || x >= w || y >= h || frame < 0 || frame >= frameCount)
        return 0;
    // Each frame is a block of h rows of w cells. In a 10 by 8 picture, x 3, y 2 in frame 1 is 3 +
    // 10 * (2 + 8) = 103.
    const uint8_t k = bitmap[size_t(x) + size_t(w) * (size_t(y) + size_t(frame) * size_t(h))];
    // 0 stands for no cell, so a palette entry that is itself 0 also counts as empty.
    return k == 0 ? 0 : palette[k - 1];
}

bool BigLevel::contains(IVec2 p) const {
    return getColor(p.x, p.y, 0) != 0;
}

void BigLevel::visit(const CellVisitor& fn) const {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (getColor(x, y, 0) != 0)
                fn({x, y});
}

// Tests the requested frame, not frame 0, so it can visit cells that contains denies. A frame out
// of range visits nothing. Colours with an alpha of 0x80 or more reach the visitor as negative
// ints.
void BigLevel::visit(int frame, const ColorVisitor& fn) const {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const uint32_t color = getColor(x, y, frame))
                fn({x, y}, int(color));
}

int BigLevel::getFinishCount() const {
    const int n = BigLevelStore::shared().getFinishedCount(id);
    // The store may hold a count above the number of slices; cutting it keeps the index in
    // getLastSlice valid.
    return n > getSliceCount() ? getSliceCount() : n;
}

void BigLevel::setFinishCount(int n) {
    BigLevelStore::shared().setFinishedCount(id, n);
}

const BigSlice* BigLevel::getLastSlice() const {
    const int n = getFinishCount();
    // Points into the slices vector, so it holds only until that vector is changed.
    return n >= 1 ? &slices[size_t(n - 1)] : nullptr;
}

int BigLevel::getNextIndex() const {
    return BigLevelStore::nextIndex(getFinishCount(), getSliceCount());
}

bool BigLevel::isFinished() const {
    // Without the first test a level with no slices would count as finished, as 0 equals 0.
    return getSliceCount() > 0 && getFinishCount() == getSliceCount();
}

bool BigLevel::isNextLocked() const {
    return BigLevelStore::isNextLocked(id, getFinishCount(), getSliceCount());
}

int BigLevel::getStoreIndex() const {
    return BigLevelStore::shared().getIndex(this);
}

} // namespace game
