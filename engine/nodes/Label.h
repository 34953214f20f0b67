#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <string>

namespace eng {

// Text drawn from a TTF font: size, text colour, a box (dimensions) with horizontal and vertical
// alignment, wrapping at the box width, explicit line breaks, underline and shrinking to fit the box.
// Characters the font lacks come from the CJK and emoji fallback fonts, chosen per run. The text is
// rasterised once per distinct look and cached (LabelCache); changing a property marks the label dirty and
// the texture is fetched again lazily, at the next draw or size query. The content size is the box, or
// the text's size without one. The node colour and opacity tint the whole label (emoji included); the
// text colour is part of the rasterised look. Drawn axis-aligned, the quad covers only the texture's inked
// pixels and a one-texel margin that linear filtering may reach, so the see-through rest of the box is not
// drawn; a turned label draws its whole box.
class Label : public Node {
public:
    enum class Overflow { kNone, kShrink };

    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                Size dimensions = {}, TextHAlignment hAlignment = TextHAlignment::kLeft,
                                TextVAlignment vAlignment = TextVAlignment::kTop);
    // The system font: the default regular font, or the default bold one for a font name containing
    // "bold" (any other name is used as a font file).
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       Size dimensions = {},
                                       TextHAlignment hAlignment = TextHAlignment::kLeft,
                                       TextVAlignment vAlignment = TextVAlignment::kTop);
    static Label* create() { return createWithSystemFont("", "", 24.f); }

    // The packaged fonts the system font maps to.
    static void setDefaultFonts(const std::string& regular, const std::string& bold);
    static const std::string& defaultFont(bool bold);

    void setString(const std::string& text);
    const std::string& getString() const { return definition_.text; }
    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return definition_.fontFile; }
    void setFontSize(float size);
    float getFontSize() const { return definition_.fontSize; }
    // The size drawn with: smaller than the font size when the text was shrunk to fit.
    float getRenderedFontSize();
    void setTextColor(Color4B color);
    Color4B getTextColor() const { return definition_.color; }
    void setDimensions(float width, float height);
    Size getDimensions() const { return definition_.dimensions; }
    // Wraps at `width` with a free height.
    void setWidth(float width) { setDimensions(width, definition_.dimensions.height); }
    void setMaxLineWidth(float width) { setWidth(width); }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, definition_.vAlignment); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(definition_.hAlignment, v); }
    TextHAlignment getHorizontalAlignment() const { return definition_.hAlignment; }
    TextVAlignment getVerticalAlignment() const { return definition_.vAlignment; }
    void enableUnderline(bool underline = true);
    bool isUnderlined() const { return definition_.underline; }
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return definition_.shrinkToFit ? Overflow::kShrink : Overflow::kNone; }
    int getLineCount();
    // Where the text's lines lie inside the content box.
    Rect getTextBox();

    Texture* getTexture();
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }

    void setContentSize(Size size) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;
    // Brings the texture and the content size up to date now.
    void updateContent();

protected:
    Label() = default;
    bool initWithDefinition(const TextDefinition& definition);

private:
    void markDirty() { dirty_ = true; }

    TextDefinition definition_;
    RefPtr<Texture> texture_;
    float renderedFontSize_ = 0.f;
    int lineCount_ = 0;
    Rect textBox_;
    // What draw() covers: the inked pixels and one more around them (content points, origin lower left),
    // empty when nothing has ink.
    Rect drawnBox_;
    bool dirty_ = true;
    bool updating_ = false;
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
};

} // namespace eng
