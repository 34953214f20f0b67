#pragma once

#include "engine/base/Color.h"
#include "engine/render/TextRasterizer.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace eng {

class Label;

// How a piece of rich text looks. `fontFace` is a font name as Label::createWithSystemFont takes it.
struct RichTextStyle {
    std::string fontFace;
    float fontSize = 24.f;
    Color4B color{255, 255, 255, 255};
    bool underline = false;

    bool operator==(const RichTextStyle&) const = default;
};

// Text in several looks from a small XML subset, wrapped at a width:
//   <font face="bold" size="36" color="#47363d">...</font>   any attribute may be left out; nests
//   <b>...</b>   the bold face          <u>...</u>   underlined
//   <br/>  and a line break in the text both break the line
//   &lt; &gt; &amp; &quot; &apos; &#NNN; &#xHHHH;
// Colours are "#RRGGBB" or "#AARRGGBB". Outside any tag the default style applies. Lines break between
// words (after spaces) and around CJK characters; a word wider than the wrap width breaks between
// characters. Lines are aligned within the widest line, which gives the content width; the content height
// is the sum of the line heights. Each line's pieces share a baseline. An unknown tag is logged and its
// content shown in the enclosing style; malformed XML (an unclosed, mismatched or unterminated tag) is
// logged and create returns null.
class RichText : public Node {
public:
    static RichText* createWithXML(const std::string& xml, const RichTextStyle& defaults = {},
                                   float wrapWidth = 0.f);

    // False (logged, content unchanged) when the XML is malformed.
    bool setXML(const std::string& xml);
    void setDefaultStyle(const RichTextStyle& style);
    const RichTextStyle& getDefaultStyle() const { return defaults_; }
    // 0 for no wrapping.
    void setWrapWidth(float width);
    float getWrapWidth() const { return wrapWidth_; }
    void setHorizontalAlignment(TextHAlignment alignment);
    // Extra space between lines, in points.
    void setLineSpacing(float spacing);

    int getLineCount() const { return int(lines_); }
    // The text without markup, lines joined with "\n" where they broke.
    std::string getPlainText() const;
    // The labels drawn, line by line, left to right.
    const std::vector<RefPtr<Label>>& getLabels() const { return labels_; }

    struct Run {
        RichTextStyle style;
        std::string text; // "\n" breaks the line
    };
    // The runs of `xml` over `defaults`; false with a reason when the XML is malformed.
    static bool parse(const std::string& xml, const RichTextStyle& defaults, std::vector<Run>& runs,
                      std::string& error);

protected:
    RichText() = default;
    bool initWithXML(const std::string& xml, const RichTextStyle& defaults, float wrapWidth);

private:
    void formatText();

    std::string xml_;
    RichTextStyle defaults_;
    std::vector<Run> runs_;
    float wrapWidth_ = 0.f;
    float lineSpacing_ = 0.f;
    TextHAlignment alignment_ = TextHAlignment::kLeft;
    std::vector<RefPtr<Label>> labels_;
    std::vector<std::string> lineTexts_;
    size_t lines_ = 0;
};

} // namespace eng
