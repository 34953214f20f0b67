/*
 * Gathers images group by group, then lays them out and paints them into one PNG with cairo.
 * Groups hold pointers to the caller's NamedImage objects, not copies, so the vectors passed in
 * must stay alive and unchanged until save has run. Saving takes two passes: the first turns each
 * group into headings and Slots while a running height grows, the second creates a surface of that
 * height and paints it. Each Slot carries its box, scale and note, so the painting pass makes no
 * layout decisions.
 */
#include "tools/respack/ContactSheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace respack {

namespace {

// The sheet is always 8 × 180 = 1440 pixels wide and only its height varies. Each row of tiles
// takes kTile + kLabel = 210 pixels, so the two text lines under a box stay clear of the next row.
constexpr int kColumns = 8;
constexpr int kTile = 180;
constexpr int kLabel = 30;
constexpr int kHeading = 44;
constexpr int kWidth = kColumns * kTile;
constexpr double kWideScale = 0.5;
constexpr int kGap = 12;

// Cairo's ARGB32 wants one native-endian 32-bit word per pixel with the colour already multiplied
// by alpha, so a red of 200 at alpha 128 is stored as 200 * 128 / 255 = 100. The caller owns the
// returned surface and must destroy it.
cairo_surface_t* surfaceFrom(const Image& image) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height());
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height(); ++y) {
        // Rows are found through the stride because cairo may pad them beyond width * 4 bytes.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.width(); ++x) {
            const uint8_t* p = image.pixel(x, y);
            uint32_t a = p[3];
            row[x] = (a << 24) | ((p[0] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[2] * a / 255);
        }
    }
    // Cairo must be told that the pixels were written behind its back, or it may draw from stale
    // cached data.
    cairo_surface_mark_dirty(s);
    return s;
}

// Where one image goes on the sheet.
struct Slot {
    const NamedImage* image;
    int x, y, w, h; // the box the image is centred in
    double scale;
    bool nearest;
    std::string note;
};

// Squares are 12 pixels wide and the last ones are cut to stay inside the box: with w = 172 the
// final column starts at 168 and is 4 wide.
void checkerboard(cairo_t* cr, int x, int y, int w, int h) {
    for (int cy = 0; cy < h; cy += 12)
        for (int cx = 0; cx < w; cx += 12) {
            bool dark = ((cx + cy) / 12) % 2;
            cairo_set_source_rgb(cr, dark ? 0.80 : 0.88, dark ? 0.84 : 0.91, dark ? 0.90 : 0.96);
            cairo_rectangle(cr, x + cx, y + cy, std::min(12, w - cx), std::min(12, h - cy));
            cairo_fill(cr);
        }
}

void drawSlot(cairo_t* cr, const Slot& slot) {
    checkerboard(cr, slot.x, slot.y, slot.w, slot.h);
    const Image& image = slot.image->image;
    cairo_surface_t* frame = surfaceFrom(image);
    // The translation and scale below apply to the image only. The restore brings back sheet
    // coordinates, which the label positions rely on.
    cairo_save(cr);
    double fx = slot.x + (slot.w - image.width() * slot.scale) / 2;
    double fy = slot.y + (slot.h - image.height() * slot.scale) / 2;
    // Rounding down to a whole pixel keeps an image drawn at scale 1 from being smeared across
    // pixel borders when the centring leaves a half.
    cairo_translate(cr, std::floor(fx), std::floor(fy));
    cairo_scale(cr, slot.scale, slot.scale);
    // The source is set after the transform because cairo fixes a pattern to the coordinates in
    // force at that moment. The filter belongs to this pattern, so it has to be chosen after it.
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), slot.nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(frame);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_set_font_size(cr, 12);
    // Text is placed by its baseline: name and note sit 12 and 26 pixels below the box, within the
    // kLabel strip that save reserves.
    cairo_move_to(cr, slot.x + 2, slot.y + slot.h + 12);
    cairo_show_text(cr, slot.image->name.c_str());
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.55);
    cairo_move_to(cr, slot.x + 2, slot.y + slot.h + 26);
    cairo_show_text(cr, slot.note.c_str());
}

std::string sizeNote(const Image& image) {
    return std::to_string(image.width()) + "x" + std::to_string(image.height());
}

} // namespace

void ContactSheet::addGroup(const std::string& title, const std::vector<NamedImage>& frames) {
    Group group{title, {}, false};
    for (const auto& f : frames)
        group.frames.push_back(&f);
    // Only the pointers are sorted, so the caller's vector keeps its order.
    std::sort(group.frames.begin(), group.frames.end(),
              [](const NamedImage* a, const NamedImage* b) { return a->name < b->name; });
    groups_.push_back(std::move(group));
}

// Unlike addGroup, this keeps the images in the order given.
void ContactSheet::addWideGroup(const std::string& title, const std::vector<NamedImage>& images) {
    Group group{title, {}, true};
    for (const auto& f : images)
        group.frames.push_back(&f);
    groups_.push_back(std::move(group));
}

// Leaves the groups as they are, so it can be called again. `error` is set only when the PNG
// cannot be written.
bool ContactSheet::save(const std::string& path, std::string& error) const {
    // Lay every group out first, so the sheet's height is known.
    std::vector<std::pair<int, std::string>> headings;
    std::vector<Slot> slots;
    int top = 0;
    for (const auto& g : groups_) {
        headings.emplace_back(top, g.title);
        top += kHeading;
        if (g.wide) {
            int x = 0, rowHeight = 0;
            for (const auto* image : g.frames) {
                // Half size is the upper limit. An image still too wide for the sheet shrinks
                // further: at 4000 pixels wide the scale is 1432 / 4000 = 0.358. The 8 pixels
                // leave a margin of 4 on each side.
                double scale = std::min(kWideScale, (kWidth - 8.0) / image->image.width());
                int w = static_cast<int>(std::ceil(image->image.width() * scale)) + 8;
                int h = static_cast<int>(std::ceil(image->image.height() * scale)) + 8;
                // The test x > 0 stops a box from wrapping when it is first in its row, which
                // would only add an empty row.
                if (x > 0 && x + w > kWidth) {
                    top += rowHeight + kLabel + kGap;
                    x = 0;
                    rowHeight = 0;
                }
                slots.push_back({image, x, top, w, h, scale, false, sizeNote(image->image)});
                x += std::max(w, kTile + 40) + kGap; // room for the label
                rowHeight = std::max(rowHeight, h);
            }
            // Closes the last row, which the wrap above never does because it runs only when
            // another image follows.
            top += rowHeight + kLabel + kGap;
            continue;
        }
        for (size_t i = 0; i < g.frames.size(); ++i) {
            const Image& image = g.frames[i]->image;
            int longest = std::max(image.width(), image.height());
            // Fits the longer side into 164 pixels without ever enlarging: a 328-pixel frame gets
            // 0.5, a 100-pixel one stays at 1.
            double scale = std::min(1.0, (kTile - 16.0) / longest);
            // Small pixel art is enlarged by a whole factor, so its pixels stay crisp and visible.
            bool enlarged = longest <= 40;
            // A longest side of 16 gives floor(140 / 16) = 8, shown 128 pixels long; at the limit
            // of 40 the factor is 3, giving 120.
            if (enlarged)
                scale = std::floor((kTile - 40.0) / longest);
            std::string note = sizeNote(image) + (scale < 1.0 ? " (shrunk)"
                                                  : enlarged  ? " (shown x" + std::to_string(int(scale)) + ")"
                                                              : "");
            // Frames fill the columns left to right, then go down: i = 10 lands in column 2 of row
            // 1, at x = 364 and y = top + 214. The box is 8 smaller than the tile, so neighbours
            // do not touch.
            slots.push_back({g.frames[i], static_cast<int>(i % kColumns) * kTile + 4,
                             top + static_cast<int>(i / kColumns) * (kTile + kLabel) + 4, kTile - 8,
                             kTile - 8, scale, enlarged, note});
        }
        // Rounds the row count up: 17 frames need (17 + 7) / 8 = 3 rows. An empty group adds
        // nothing below its heading.
        top += static_cast<int>((g.frames.size() + kColumns - 1) / kColumns) * (kTile + kLabel);
    }

    // A PNG cannot have zero height, so a sheet without groups is still one pixel high.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, std::max(top, 1));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (const auto& [y, title] : headings) {
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_set_font_size(cr, 24);
        cairo_move_to(cr, 10, y + 32);
        cairo_show_text(cr, title.c_str());
    }
    for (const auto& slot : slots)
        drawSlot(cr, slot);
    cairo_destroy(cr);
    // The status is kept in a variable because the surface is released before the result is
    // tested, on success and failure alike.
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace respack
