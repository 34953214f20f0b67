#include "tools/respack/ContactSheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace respack {

namespace {

constexpr int kColumns = 8;
constexpr int kTile = 180;
constexpr int kLabel = 30;
constexpr int kHeading = 44;

cairo_surface_t* surfaceFrom(const Image& image) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height());
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.width(); ++x) {
            const uint8_t* p = image.pixel(x, y);
            uint32_t a = p[3];
            row[x] = (a << 24) | ((p[0] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[2] * a / 255);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

} // namespace

void ContactSheet::addGroup(const std::string& title, const std::vector<NamedImage>& frames) {
    Group group{title, {}};
    for (const auto& f : frames)
        group.frames.push_back(&f);
    std::sort(group.frames.begin(), group.frames.end(),
              [](const NamedImage* a, const NamedImage* b) { return a->name < b->name; });
    groups_.push_back(std::move(group));
}

bool ContactSheet::save(const std::string& path, std::string& error) const {
    int height = 0;
    for (const auto& g : groups_)
        height += kHeading + static_cast<int>((g.frames.size() + kColumns - 1) / kColumns) * (kTile + kLabel);
    int width = kColumns * kTile;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, std::max(height, 1));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    int top = 0;
    for (const auto& g : groups_) {
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_set_font_size(cr, 24);
        cairo_move_to(cr, 10, top + 32);
        cairo_show_text(cr, g.title.c_str());
        top += kHeading;
        for (size_t i = 0; i < g.frames.size(); ++i) {
            int x = static_cast<int>(i % kColumns) * kTile;
            int y = top + static_cast<int>(i / kColumns) * (kTile + kLabel);
            // Checkerboard so white and translucent art stays visible.
            for (int cy = 0; cy < kTile - 8; cy += 12)
                for (int cx = 0; cx < kTile - 8; cx += 12) {
                    bool dark = ((cx + cy) / 12) % 2;
                    cairo_set_source_rgb(cr, dark ? 0.80 : 0.88, dark ? 0.84 : 0.91, dark ? 0.90 : 0.96);
                    cairo_rectangle(cr, x + 4 + cx, y + 4 + cy, std::min(12, kTile - 8 - cx),
                                    std::min(12, kTile - 8 - cy));
                    cairo_fill(cr);
                }
            const Image& image = g.frames[i]->image;
            int longest = std::max(image.width(), image.height());
            double scale = std::min(1.0, (kTile - 16.0) / longest);
            // Small pixel art is enlarged by a whole factor, so its pixels stay crisp and visible.
            bool enlarged = longest <= 40;
            if (enlarged)
                scale = std::floor((kTile - 40.0) / longest);
            cairo_surface_t* frame = surfaceFrom(image);
            cairo_save(cr);
            double fx = x + (kTile - image.width() * scale) / 2,
                   fy = y + (kTile - image.height() * scale) / 2;
            cairo_translate(cr, std::floor(fx), std::floor(fy));
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, frame, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr),
                                     enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(frame);
            std::string label = g.frames[i]->name;
            std::string size = std::to_string(image.width()) + "x" + std::to_string(image.height()) +
                               (scale < 1.0 ? " (shrunk)"
                                : enlarged  ? " (shown x" + std::to_string(static_cast<int>(scale)) + ")"
                                            : "");
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            cairo_set_font_size(cr, 12);
            cairo_move_to(cr, x + 6, y + kTile + 10);
            cairo_show_text(cr, label.c_str());
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.55);
            cairo_move_to(cr, x + 6, y + kTile + 24);
            cairo_show_text(cr, size.c_str());
        }
        top += static_cast<int>((g.frames.size() + kColumns - 1) / kColumns) * (kTile + kLabel);
    }
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace respack
