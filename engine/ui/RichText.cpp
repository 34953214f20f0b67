/*
 * Turns a small XML subset into positioned labels. parse keeps a stack of styles and emits runs of
 * equally styled text, tokenize cuts the runs into pieces a line may break after, and formatText
 * fills lines greedily, sizes them and places one label per stretch of a run on a line. Widths
 * come from rasterising the same strings that are drawn, so layout and drawing agree. Layout
 * setters run formatText again on the stored runs, while a new default style parses the stored XML
 * again, because defaults are copied into the runs.
 */
#include "engine/ui/RichText.h"

#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/util/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

namespace eng {
namespace {

// Where the baseline sits in a line box, as a fraction of its height from the bottom; pieces of
// different sizes on one line are lined up on it.
constexpr float kBaselineFromBottom = 0.22f;
// The UTF-8 bytes of U+00A0. tokenize and trimTrailingSpaces test for the plain space, so this
// character neither ends a word nor gets trimmed.
const char* const kNoBreakSpace = "\xC2\xA0";

std::string lower(std::string text) {
    // tolower is undefined for negative values, so bytes go through unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Leaves `out` untouched on failure, so a bad colour keeps the enclosing one. "#47363d" has no
// alpha and becomes 0xFF47363D, fully opaque.
bool parseColor(const std::string& text, Color4B& out) {
    if (text.size() != 7 && text.size() != 9)
        return false;
    // strtoul would skip spaces, take a sign and stop quietly at the first bad character, so the
    // digits are checked first.
    if (text[0] != '#' ||
        !std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return false;
    auto value = uint32_t(std::strtoul(text.c_str() + 1, nullptr, 16));
    if (text.size() == 7)
        value |= 0xFF000000u;
    out = Color4B::fromArgb(value);
    return true;
}

// Applies a tag's attributes to `style`; false with a reason when their syntax is broken.
bool applyAttributes(const std::string& tag, const std::string& attributes, RichTextStyle& style,
                     std::string& error) {
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[i])))
            ++i;
    };
    // Each round reads name, equals sign and quoted value, leaving `i` just past the closing
    // quote. Syntax errors end the parse; unknown names and bad values are logged and skipped, so
    // the text still shows.
    for (skipSpace(); i < attributes.size(); skipSpace()) {
        size_t nameStart = i;
        while (i < attributes.size() &&
               (std::isalnum(static_cast<unsigned char>(attributes[i])) || attributes[i] == '-'))
            ++i;
        std::string name = lower(attributes.substr(nameStart, i - nameStart));
        skipSpace();
        if (name.empty() || i >= attributes.size() || attributes[i] != '=') {
            error = "bad attribute in <" + tag + ">";
            return false;
        }
        ++i;
        skipSpace();
        if (i >= attributes.size() || (attributes[i] != '"' && attributes[i] != '\'')) {
            error = "unquoted attribute in <" + tag + ">";
            return false;
        }
        // The value ends at the same kind of quote that opened it, so it may contain the other
        // kind.
        char quote = attributes[i++];
        size_t end = attributes.find(quote, i);
        if (end == std::string::npos) {
            error = "unterminated attribute in <" + tag + ">";
            return false;
        }
        std::string value = attributes.substr(i, end - i);
        i = end + 1;
        if (name == "face") {
            style.fontFace = value;
        } else if (name == "size") {
            char* stop = nullptr;
            float size = std::strtof(value.c_str(), &stop);
            // The whole value has to be a number: "36" passes, "36px" leaves `stop` at the p and
            // is refused. A refused size keeps the inherited one.
            if (stop != value.c_str() && *stop == '\0' && size > 0.f && size < 1000.f)
                style.fontSize = size;
            else
                logWarning("rich text: bad size \"%s\"", value.c_str());
        } else if (name == "color" || name == "colour") {
            if (!parseColor(value, style.color))
                logWarning("rich text: bad color \"%s\"", value.c_str());
        } else {
            logWarning("rich text: unknown attribute %s", name.c_str());
        }
    }
    return true;
}

// Appends the character an entity at `pos` ("&...;") stands for; false when it is not one.
bool decodeEntity(const std::string& xml, size_t& pos, std::string& out) {
    size_t end = xml.find(';', pos);
    // `pos` is at the ampersand, so at most nine characters may stand before the semicolon. This
    // keeps a lone ampersand from pairing with a semicolon far along in the text. On failure `pos`
    // stays put and parse writes the ampersand as it is.
    if (end == std::string::npos || end - pos > 10)
        return false;
    std::string name = xml.substr(pos + 1, end - pos - 1);
    static const std::pair<const char*, const char*> named[] = {
        {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
    for (auto [entity, text] : named) {
        if (name == entity) {
            out += text;
            pos = end + 1;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#')
        return false;
    // For "#x20AC" the digits are "20AC" read in base 16, giving U+20AC; "#65" is read in base 10
    // and gives "A".
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::string digits = name.substr(hex ? 2 : 1);
    if (digits.empty())
        return false;
    char* stop = nullptr;
    unsigned long value = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
    // Refuses trailing junk, zero, values past the end of Unicode and surrogates, none of which
    // UTF-8 can carry as a character of text.
    if (*stop != '\0' || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    utf8::append(out, char32_t(value));
    pos = end + 1;
    return true;
}

// Ideographs, kana, Hangul syllables and full-width forms, which are written without spaces
// between words. The open range at the end takes in emoji and the rarer ideographs.
bool breaksAround(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || c >= 0x1F000;
}

// A piece of a run that the line may break after: a word with the spaces that follow it, one CJK
// character, or a line break.
struct Token {
    // Index into the runs passed to tokenize, through which the token finds its style.
    size_t run;
    std::string text;
    bool lineBreak = false;
};

// "Hi  there" gives "Hi  " and "there": spaces stay with the word before them, so they can hang
// off the end of a line. A token never spans two runs, since each run has its own style.
std::vector<Token> tokenize(const std::vector<RichText::Run>& runs) {
    std::vector<Token> tokens;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::string& text = runs[r].text;
        std::string word;
        bool inSpaces = false;
        auto flush = [&] {
            if (!word.empty())
                tokens.push_back({r, word});
            word.clear();
            inSpaces = false;
        };
        size_t pos = 0;
        char32_t c;
        while (utf8::next(text, pos, c)) {
            if (c == '\n') {
                flush();
                tokens.push_back({r, "", true});
            } else if (c == ' ' || c == '\t') {
                // A tab counts as one space, so later steps have a single kind of space to trim.
                word += ' ';
                inSpaces = true;
            } else if (breaksAround(c)) {
                flush();
                utf8::append(word, c);
                inSpaces = true; // what follows starts a new token (spaces still join this one)
            } else {
                // The first character after spaces, or after a CJK character, closes the token
                // before it.
                if (inSpaces)
                    flush();
                utf8::append(word, c);
            }
        }
        flush();
    }
    return tokens;
}

std::string trimTrailingSpaces(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Trailing spaces of a piece followed by another on its line must take room: the rasteriser drops
// trailing spaces from a line, so they become no-break spaces.
std::string keepTrailingSpaces(const std::string& text) {
    // The same string is measured and drawn, so the room reserved for the spaces matches what
    // appears.
    std::string trimmed = trimTrailingSpaces(text);
    std::string out = trimmed;
    for (size_t i = trimmed.size(); i < text.size(); ++i)
        out += kNoBreakSpace;
    return out;
}

// Remembers sizes for one layout pass. formatText measures a growing line again for every token,
// and without the cache each of those steps would rasterise the earlier pieces anew. Colour and
// underline are not part of the key because the rasteriser is not given them here.
class Measurer {
public:
    Size measure(const RichTextStyle& style, const std::string& text) {
        auto key = std::make_pair(style.fontFace + "|" + std::to_string(style.fontSize), text);
        auto found = cache_.find(key);
        if (found != cache_.end())
            return found->second;
        TextDefinition definition;
        // Empty text asks for the height of a line in this font: a sample with an ascender and a
        // descender is measured and its width reported as zero.
        definition.text = text.empty() ? std::string("Ag") : text;
        definition.fontFile = fontFile(style.fontFace);
        definition.fontSize = style.fontSize;
        RasterizedText out;
        Size size;
        if (TextRasterizer::getInstance().rasterize(definition, out))
            size = Size(text.empty() ? 0.f : float(out.image.width()), float(out.image.height()));
        // A failed rasterisation is stored too, so it is not tried again during the pass.
        cache_[key] = size;
        return size;
    }

    std::string fontFile(const std::string& face) {
        auto found = fonts_.find(face);
        if (found != fonts_.end())
            return found->second;
        // A throwaway label resolves the face name to its font file. If none can be made the file
        // name is empty, and that answer is remembered as well.
        Label* probe = Label::createWithSystemFont("", face, 1.f);
        return fonts_[face] = probe ? probe->getFontFile() : std::string();
    }

private:
    std::map<std::pair<std::string, std::string>, Size> cache_;
    std::map<std::string, std::string> fonts_;
};

} // namespace

// Scans bytes, which works for UTF-8 because no byte of a multi-byte character equals a markup
// character. After an error `runs` may hold the part read so far, so callers should use it only on
// success.
bool RichText::parse(const std::string& xml, const RichTextStyle& defaults, std::vector<Run>& runs,
                     std::string& error) {
    runs.clear();
    // The nameless bottom entry holds the defaults and is never popped, so there is always a style
    // to inherit; more than one entry at the end means an unclosed tag.
    std::vector<std::pair<std::string, RichTextStyle>> stack{{"", defaults}};
    std::string text;
    auto flush = [&] {
        if (text.empty())
            return;
        // Neighbours of equal style merge, so an empty bold element inside a word does not split
        // it into two runs and open a place to break.
        if (!runs.empty() && runs.back().style == stack.back().second)
            runs.back().text += text;
        else
            runs.push_back({stack.back().second, text});
        text.clear();
    };
    for (size_t i = 0; i < xml.size();) {
        char c = xml[i];
        if (c == '&') {
            if (!decodeEntity(xml, i, text)) {
                text += '&';
                ++i;
            }
            continue;
        }
        // Dropping carriage returns makes a CR LF pair count as one line break.
        if (c == '\r') {
            ++i;
            continue;
        }
        if (c != '<') {
            text += c;
            ++i;
            continue;
        }
        size_t end = xml.find('>', i);
        if (end == std::string::npos) {
            error = "unterminated tag";
            return false;
        }
        std::string inside = xml.substr(i + 1, end - i - 1);
        i = end + 1;
        bool closing = !inside.empty() && inside[0] == '/';
        bool selfClosing = !inside.empty() && inside.back() == '/';
        if (closing)
            inside.erase(0, 1);
        if (selfClosing)
            inside.pop_back();
        size_t nameEnd = 0;
        while (nameEnd < inside.size() && std::isalnum(static_cast<unsigned char>(inside[nameEnd])))
            ++nameEnd;
        std::string name = lower(inside.substr(0, nameEnd));
        if (name.empty()) {
            error = "empty tag";
            return false;
        }
        // Handled before the flush: the break joins the pending text in the current style and
        // touches no stack entry, so this tag needs no closing.
        if (name == "br") {
            text += '\n';
            continue;
        }
        // Pending text belongs to the style on top of the stack, so it has to go out before that
        // style changes.
        flush();
        if (closing) {
            if (stack.size() < 2 || stack.back().first != name) {
                error = "</" + name + "> closes nothing open";
                return false;
            }
            stack.pop_back();
            continue;
        }
        // Starting from a copy of the enclosing style makes nesting add up. The tag's own effect
        // comes first and its attributes second, so a face attribute on a b tag wins over bold.
        RichTextStyle style = stack.back().second;
        if (name == "b")
            style.fontFace = "bold";
        else if (name == "u")
            style.underline = true;
        else if (name != "font")
            logWarning("rich text: unknown tag <%s>", name.c_str());
        if (!applyAttributes(name, inside.substr(nameEnd), style, error))
            return false;
        // A self-closing tag has its attributes checked but encloses no text, so nothing is
        // pushed.
        if (!selfClosing)
            stack.emplace_back(name, style);
    }
    flush();
    if (stack.size() > 1) {
        error = "<" + stack.back().first + "> is not closed";
        return false;
    }
    return true;
}

RichText* RichText::createWithXML(const std::string& xml, const RichTextStyle& defaults, float wrapWidth) {
    auto* text = new RichText();
    if (!text->initWithXML(xml, defaults, wrapWidth)) {
        delete text;
        return nullptr;
    }
    text->autorelease();
    return text;
}

// Sets the fields directly instead of through the setters, which would each lay the text out;
// setXML then does it once. Malformed XML makes the whole initialisation fail.
bool RichText::initWithXML(const std::string& xml, const RichTextStyle& defaults, float wrapWidth) {
    if (!Node::init())
        return false;
    setAnchorPoint({0.5f, 0.5f});
    defaults_ = defaults;
    wrapWidth_ = std::max(0.f, wrapWidth);
    return setXML(xml);
}

// Parses into a local list and replaces the members only on success. The source is kept because
// setDefaultStyle needs to parse it again.
bool RichText::setXML(const std::string& xml) {
    std::vector<Run> runs;
    std::string error;
    if (!parse(xml, defaults_, runs, error)) {
        logError("rich text: %s", error.c_str());
        return false;
    }
    xml_ = xml;
    runs_ = std::move(runs);
    formatText();
    return true;
}

void RichText::setDefaultStyle(const RichTextStyle& style) {
    if (style == defaults_)
        return;
    defaults_ = style;
    setXML(xml_);
}

void RichText::setWrapWidth(float width) {
    width = std::max(0.f, width);
    if (width == wrapWidth_)
        return;
    wrapWidth_ = width;
    formatText();
}

void RichText::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    formatText();
}

void RichText::setLineSpacing(float spacing) {
    if (spacing == lineSpacing_)
        return;
    lineSpacing_ = spacing;
    formatText();
}

std::string RichText::getPlainText() const {
    std::string out;
    for (size_t i = 0; i < lineTexts_.size(); ++i)
        out += (i ? "\n" : "") + lineTexts_[i];
    return out;
}

// Rebuilds all labels from runs_: tokens are placed on lines, lines are measured, then labels are
// positioned from the top down. Labels obtained earlier are no longer children afterwards.
void RichText::formatText() {
    for (auto& label : labels_)
        label->removeFromParent();
    labels_.clear();
    lineTexts_.clear();

    struct Piece {
        size_t run;
        std::string text;
    };
    struct Line {
        std::vector<Piece> pieces;
        float width = 0.f;
        float height = 0.f;
    };
    Measurer measurer;
    // Only the last piece of a line loses its trailing spaces. Those spaces therefore do not count
    // towards the wrap width or shift a right-aligned line.
    auto pieceText = [](const std::vector<Piece>& pieces, size_t i) {
        return i + 1 < pieces.size() ? keepTrailingSpaces(pieces[i].text)
                                     : trimTrailingSpaces(pieces[i].text);
    };
    auto widthOf = [&](const std::vector<Piece>& pieces) {
        float width = 0.f;
        for (size_t i = 0; i < pieces.size(); ++i)
            width += measurer.measure(runs_[pieces[i].run].style, pieceText(pieces, i)).width;
        return width;
    };
    // Works on a copy, so a line that turns out too wide can be thrown away. Tokens of the same
    // run join into one piece and later share a label.
    auto withToken = [](std::vector<Piece> pieces, const Token& token) {
        if (!pieces.empty() && pieces.back().run == token.run)
            pieces.back().text += token.text;
        else
            pieces.push_back({token.run, token.text});
        return pieces;
    };

    std::vector<Line> lines(1);
    size_t lastRun = 0;
    // Closes the last line and opens an empty one after it. References to the old line or its
    // pieces are invalid afterwards, because the vector may have moved.
    auto finishLine = [&] {
        Line& line = lines.back();
        line.width = widthOf(line.pieces);
        // An empty line is as high as the text around it.
        line.height = measurer.measure(runs_.empty() ? defaults_ : runs_[lastRun].style, "").height;
        for (auto& piece : line.pieces)
            line.height = std::max(line.height, measurer.measure(runs_[piece.run].style, "").height);
        lines.emplace_back();
    };
    std::vector<Token> tokens = tokenize(runs_);
    for (size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        lastRun = token.run;
        if (token.lineBreak) {
            finishLine();
            continue;
        }
        std::vector<Piece>& pieces = lines.back().pieces;
        // Spaces that would start a line are dropped.
        Token placed = token;
        if (pieces.empty() && trimTrailingSpaces(placed.text).empty())
            continue;
        std::vector<Piece> tentative = withToken(pieces, placed);
        // The small allowance absorbs float error for text that fits exactly. At a wrap width of
        // 100, a line of 60 and a word of 50 make 110, so the word moves down.
        if (wrapWidth_ <= 0.f || widthOf(tentative) <= wrapWidth_ + 0.01f) {
            pieces = std::move(tentative);
            continue;
        }
        if (!pieces.empty()) {
            finishLine();
            // The retry meets an empty line, so it either fits or is split below and cannot loop.
            --t; // place the token again, on the new line
            continue;
        }
        // A word wider than the line on its own: as many characters as fit, the rest on the next lines.
        std::string fitted;
        size_t pos = 0;
        char32_t c;
        // Takes at least one character even if it is wider than the line, so every round makes
        // progress.
        while (utf8::next(placed.text, pos, c)) {
            std::string longer = fitted;
            utf8::append(longer, c);
            if (!fitted.empty() &&
                measurer.measure(runs_[placed.run].style, trimTrailingSpaces(longer)).width >
                    wrapWidth_ + 0.01f)
                break;
            fitted = longer;
        }
        pieces.push_back({placed.run, fitted});
        std::string remainder = placed.text.substr(fitted.size());
        finishLine();
        if (!trimTrailingSpaces(remainder).empty()) {
            // The rest is queued as the next token and may be split again. Inserting can move the
            // vector and invalidate `token`, which is why the copy `placed` is used here.
            tokens.insert(tokens.begin() + std::ptrdiff_t(t) + 1, Token{placed.run, remainder});
        }
    }
    // Closes a last line that nothing else ended. Empty text still yields one line of the default
    // height, while "a" followed by a line break yields one line, not two.
    if (!lines.back().pieces.empty() || lines.size() == 1)
        finishLine();
    // Removes the spare line that finishLine opened.
    lines.pop_back();

    float width = 0.f, height = 0.f;
    for (auto& line : lines) {
        width = std::max(width, line.width);
        height += line.height;
    }
    if (!lines.empty())
        height += lineSpacing_ * float(lines.size() - 1);
    lines_ = lines.size();
    setContentSize(Size(std::ceil(width), std::ceil(height)));

    float top = std::ceil(height);
    for (auto& line : lines) {
        float x = alignment_ == TextHAlignment::kLeft     ? 0.f
                  : alignment_ == TextHAlignment::kCenter ? (width - line.width) / 2
                                                          : width - line.width;
        // y grows upwards, so a line box spans from top - height to top. In a 40-high line the
        // baseline is 8.8 above the bottom; a 20-high piece has its own at 4.4, so its label
        // starts 4.4 above the line's bottom.
        float baseline = top - line.height + line.height * kBaselineFromBottom;
        std::string plain;
        for (size_t i = 0; i < line.pieces.size(); ++i) {
            const RichTextStyle& style = runs_[line.pieces[i].run].style;
            std::string shown = pieceText(line.pieces, i);
            Size size = measurer.measure(style, shown);
            float pieceHeight = measurer.measure(style, "").height;
            Label* label = Label::createWithTTF(shown, measurer.fontFile(style.fontFace), style.fontSize);
            label->setTextColor(style.color);
            label->enableUnderline(style.underline);
            label->setAnchorPoint({0.f, 0.f});
            label->setPosition(std::round(x), std::round(baseline - pieceHeight * kBaselineFromBottom));
            addChild(label);
            labels_.emplace_back(label);
            // Advances by the unrounded width, so rounding the label positions does not add up
            // along the line.
            x += size.width;
            // Uses the piece's own text, not the drawn string, so the plain text holds ordinary
            // spaces.
            plain += line.pieces[i].text;
        }
        lineTexts_.push_back(trimTrailingSpaces(plain));
        top -= line.height + lineSpacing_;
    }
}

} // namespace eng
