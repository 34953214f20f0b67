/*
 * Draws a text as a single textured quad whose texture comes from LabelCache. The text and its
 * look are kept in one TextDefinition; a setter that changes it marks the label dirty and calls
 * updateContent(), which looks up the entry and takes over its texture, measurements and content
 * size. Getters for measured values and draw() call updateContent() as well, which returns at once
 * when nothing is dirty. Node colour and opacity are applied only in draw(), so changing them
 * needs no new texture.
 */
#include "engine/nodes/Label.h"

#include "engine/nodes/LabelCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"

#include <algorithm>
#include <cctype>

namespace eng {
namespace {

// Kept inside a function so that the string exists before its first use, even during static
// initialisation.
std::string& defaultRegular() {
    static std::string font = "fonts/Quicksand-Regular.ttf";
    return font;
}
std::string& defaultBold() {
    static std::string font = "fonts/Quicksand-Bold.ttf";
    return font;
}

// A packaged font name falls back to the Debian copy of the same font when the resources lack it.
std::string locateFont(const std::string& name) {
    FileUtils& files = FileUtils::getInstance();
    if (name.empty() || !files.fullPathForFilename(name).empty())
        return name;
    // Only the file name is kept: "fonts/Quicksand-Bold.ttf" becomes "Quicksand-Bold.ttf". Without
    // a slash, npos + 1 wraps to 0 and the whole name stays.
    std::string base = name.substr(name.find_last_of('/') + 1);
    for (const char* dir : {"/usr/share/fonts/truetype/quicksand/", "/usr/share/fonts/truetype/wqy/",
                            "/usr/share/fonts/truetype/noto/", "/usr/share/fonts/truetype/dejavu/"}) {
        std::string candidate = std::string(dir) + base;
        if (files.isFileExist(candidate))
            return candidate;
    }
    // Found nowhere, the name is passed on as it was given.
    return name;
}

} // namespace

// Affects labels created afterwards; existing ones hold their own copy of the font name.
void Label::setDefaultFonts(const std::string& regular, const std::string& bold) {
    defaultRegular() = regular;
    defaultBold() = bold;
}

const std::string& Label::defaultFont(bool bold) {
    return bold ? defaultBold() : defaultRegular();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            Size dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    TextDefinition definition;
    definition.text = text;
    definition.fontFile = locateFont(fontFile);
    definition.fontSize = fontSize;
    definition.dimensions = dimensions;
    definition.hAlignment = hAlignment;
    definition.vAlignment = vAlignment;
    auto* label = new Label();
    if (!label->initWithDefinition(definition)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   Size dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // The lower-case copy serves the tests only; a font file keeps its spelling, which matters on
    // case-sensitive file systems.
    std::string lower = fontName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    bool isFile = lower.find(".ttf") != std::string::npos || lower.find(".otf") != std::string::npos ||
                  lower.find(".ttc") != std::string::npos;
    // "Arial Bold" gives the default bold font and "Arial" the regular one, while "MyBold.TTF" is
    // used as a file.
    std::string font = isFile ? fontName : defaultFont(lower.find("bold") != std::string::npos);
    return createWithTTF(text, font, fontSize, dimensions, hAlignment, vAlignment);
}

bool Label::initWithDefinition(const TextDefinition& definition) {
    if (!Node::init())
        return false;
    setAnchorPoint({0.5f, 0.5f});
    definition_ = definition;
    // dirty_ starts out true, so this makes the first lookup. A missing cache entry does not fail
    // the creation; the label just has no texture.
    updateContent();
    return true;
}

void Label::updateContent() {
    if (!dirty_)
        return;
    // Cleared before the lookup, so a lookup that finds nothing is not repeated until a property
    // changes.
    dirty_ = false;
    const LabelCache::Entry* entry = LabelCache::getInstance().get(definition_);
    texture_ = entry ? entry->texture.get() : nullptr;
    renderedFontSize_ = entry ? entry->fontSize : 0.f;
    lineCount_ = entry ? entry->lineCount : 0;
    textBox_ = entry ? entry->inkBox : Rect();
    // Stays empty when there is no ink, which makes draw() skip the label.
    drawnBox_ = Rect();
    if (entry && texture_ && entry->inkWidth > 0 && entry->inkHeight > 0) {
        // One texel more on each side: a linearly filtered sample just outside the ink still reaches it.
        const int w = texture_->pixelsWide(), h = texture_->pixelsHigh();
        const int left = std::max(0, entry->inkLeft - 1), top = std::max(0, entry->inkTop - 1);
        const int right = std::min(w, entry->inkLeft + entry->inkWidth + 1);
        const int bottom = std::min(h, entry->inkTop + entry->inkHeight + 1);
        // Ink is measured from the top and the box from the bottom, hence h - bottom. In a 100 by
        // 40 texture, ink at left 10, top 5, 60 wide and 20 high gives left 9, top 4, right 71,
        // bottom 26, and so the box (9, 14, 62, 22).
        drawnBox_ = Rect(float(left), float(h - bottom), float(right - left), float(bottom - top));
    }
    Size size = texture_ ? texture_->contentSize() : definition_.dimensions;
    // While this is set, a call arriving at the override below goes to the node and does not
    // change the dimensions.
    updating_ = true;
    Node::setContentSize(size);
    updating_ = false;
}

void Label::setContentSize(Size size) {
    if (updating_) {
        Node::setContentSize(size);
        return;
    }
    // A label's size is its box.
    setDimensions(size.width, size.height);
}

void Label::setString(const std::string& text) {
    if (definition_.text == text)
        return;
    // The content is refreshed at once, so the content size already fits the new text when the
    // setter returns.
    definition_.text = text;
    markDirty();
    updateContent();
}

void Label::setFontFile(const std::string& fontFile) {
    std::string located = locateFont(fontFile);
    // Compared after locating, because the definition holds the located name and not the one asked
    // for.
    if (definition_.fontFile == located)
        return;
    definition_.fontFile = located;
    markDirty();
    updateContent();
}

void Label::setFontSize(float size) {
    if (definition_.fontSize == size)
        return;
    definition_.fontSize = size;
    markDirty();
    updateContent();
}

float Label::getRenderedFontSize() {
    updateContent();
    return renderedFontSize_;
}

void Label::setTextColor(Color4B color) {
    if (definition_.color == color)
        return;
    definition_.color = color;
    markDirty();
    updateContent();
}

void Label::setDimensions(float width, float height) {
    // Negative sides count as 0: (-5, 30) is stored as (0, 30).
    Size size(std::max(0.f, width), std::max(0.f, height));
    if (definition_.dimensions == size)
        return;
    definition_.dimensions = size;
    markDirty();
    updateContent();
}

void Label::setAlignment(TextHAlignment h) {
    setAlignment(h, definition_.vAlignment);
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (definition_.hAlignment == h && definition_.vAlignment == v)
        return;
    definition_.hAlignment = h;
    definition_.vAlignment = v;
    markDirty();
    updateContent();
}

void Label::enableUnderline(bool underline) {
    if (definition_.underline == underline)
        return;
    definition_.underline = underline;
    markDirty();
    updateContent();
}

void Label::setOverflow(Overflow overflow) {
    // The definition knows only whether to shrink, so the overflow mode is stored as that one
    // flag.
    bool shrink = overflow == Overflow::kShrink;
    if (definition_.shrinkToFit == shrink)
        return;
    definition_.shrinkToFit = shrink;
    markDirty();
    updateContent();
}

int Label::getLineCount() {
    // Measured values come from the cache entry, so a pending change must be taken in before one
    // is returned.
    updateContent();
    return lineCount_;
}

Rect Label::getTextBox() {
    updateContent();
    return textBox_;
}

Texture* Label::getTexture() {
    updateContent();
    return texture_.get();
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) {
    updateContent();
    if (!texture_ || definition_.text.empty() || getDisplayedOpacity() == 0 || drawnBox_.size.width <= 0.f)
        return;
    const Size size = texture_->contentSize();
    // The text colour is already in the texture; this tint multiplies it, premultiplied to suit
    // the default blend function.
    Color4B color = premultiplied(Color4F(getDisplayedColor(), getDisplayedOpacity() / 255.f));
    // A turned or slanted label draws its whole box: texture coordinates interpolated across a smaller
    // quad at an angle can round differently, so only an axis-aligned one leaves the blank rest out.
    const bool axisAligned = nodeToWorld.b == 0.f && nodeToWorld.c == 0.f;
    const Rect box = axisAligned ? drawnBox_ : Rect(0.f, 0.f, size.width, size.height);
    const float x0 = box.minX(), x1 = box.maxX(), y0 = box.minY(), y1 = box.maxY();
    // Lower left, lower right, upper left, upper right; u and v below follow the same order.
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    const float u0 = x0 / size.width, u1 = x1 / size.width;
    // v runs down the texture while y runs up the box. With a height of 40, a box from y = 14 to
    // 36 gives v0 = 0.65 and v1 = 0.1.
    const float v0 = (size.height - y0) / size.height, v1 = (size.height - y1) / size.height;
    const float u[4] = {u0, u1, u0, u1}, v[4] = {v0, v0, v1, v1};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = nodeToWorld.apply(corners[i]);
        quad[i] = {p.x, p.y, color, u[i], v[i]};
    }
    renderer.addQuads(
        {texture_->backendHandle(), ShaderProgram::builtin(ShaderProgram::kTextured), {}, blend_}, quad, 1);
}

} // namespace eng
