/*
 * Turns XML property list text into a tree of values and reads numbers, bytes and brace-wrapped
 * coordinates out of text. The parser moves one cursor forward through the document; each step
 * leaves it just past what it consumed, and a failure travels up as false until the whole result
 * becomes a kNone value. Scalars keep their source text, which the typed readers convert anew at
 * each call. Base64 is decoded during parsing, while inflating and splitting coordinates are
 * separate calls on what the parser delivered.
 */
#include "engine/util/Plist.h"

#include "engine/platform/FileUtils.h"
#include "engine/util/Utf8.h"

#include <zlib.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

// A small recursive-descent reader for the XML plist vocabulary; it ignores the prolog, comments and
// the DOCTYPE, and fails on anything it does not understand.
class PlistParser {
public:
    explicit PlistParser(const std::string& text) : s_(text) {}

    // The work ends with the root value; the closing plist tag and whatever follows it are not
    // read. A half-built value is dropped on failure, so callers get a complete tree or kNone.
    PlistValue parseDocument() {
        skipMisc();
        if (!openTag("plist"))
            return {};
        skipMisc();
        PlistValue value;
        if (!parseValue(value))
            return {};
        return value;
    }

private:
    void skipSpace() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])))
            ++i_;
    }

    // Whitespace, <?...?>, <!...> and comments.
    void skipMisc() {
        for (;;) {
            skipSpace();
            // Comments are tested before the general "<!" case because they may contain '>' and
            // end only at "-->". An unterminated construct moves the cursor to the end of the
            // text, where comparing is still allowed and matches nothing, so the loop stops.
            if (s_.compare(i_, 4, "<!--") == 0) {
                size_t end = s_.find("-->", i_);
                i_ = end == std::string::npos ? s_.size() : end + 3;
            } else if (s_.compare(i_, 2, "<?") == 0 || s_.compare(i_, 2, "<!") == 0) {
                size_t end = s_.find('>', i_);
                i_ = end == std::string::npos ? s_.size() : end + 1;
            } else {
                return;
            }
        }
    }

    // Reads "<name ...>" or "<name .../>"; sets selfClosing.
    bool readTag(std::string& name, bool& selfClosing, bool& closing) {
        skipMisc();
        if (i_ >= s_.size() || s_[i_] != '<')
            return false;
        size_t end = s_.find('>', i_);
        if (end == std::string::npos)
            return false;
        std::string inner = s_.substr(i_ + 1, end - i_ - 1);
        i_ = end + 1;
        closing = !inner.empty() && inner[0] == '/';
        if (closing)
            inner.erase(0, 1);
        selfClosing = !inner.empty() && inner.back() == '/';
        if (selfClosing)
            inner.pop_back();
        // Attributes are dropped: `plist version="1.0"` gives "plist". Without whitespace the
        // search returns npos and the whole text is the name.
        size_t space = inner.find_first_of(" \t\r\n");
        name = inner.substr(0, space);
        return !name.empty();
    }

    // The tag is consumed even when it is not the expected one, so a false result has to end the
    // parse; there is no way back to try another name.
    bool openTag(const char* expected) {
        std::string name;
        bool selfClosing = false, closing = false;
        return readTag(name, selfClosing, closing) && !closing && name == expected;
    }

    bool closeTag(const std::string& expected) {
        std::string name;
        bool selfClosing = false, closing = false;
        return readTag(name, selfClosing, closing) && closing && name == expected;
    }

    // Skips space and comments but leaves the closing tag for closeTag. At the end of the text it
    // returns false, so a container loop goes on to read a tag, fails there and cannot spin.
    bool peekClose() {
        skipMisc();
        return s_.compare(i_, 2, "</") == 0;
    }

    static std::string unescape(const std::string& text) {
        std::string out;
        for (size_t k = 0; k < text.size(); ++k) {
            if (text[k] != '&') {
                out += text[k];
                continue;
            }
            // In "a&lt;b" the ampersand is at 1 and the semicolon at 4, so the entity is "lt" and
            // the loop resumes at 'b'. An ampersand with no semicolon after it stays as it is.
            size_t semi = text.find(';', k);
            if (semi == std::string::npos) {
                out += text[k];
                continue;
            }
            std::string entity = text.substr(k + 1, semi - k - 1);
            if (entity == "lt")
                out += '<';
            else if (entity == "gt")
                out += '>';
            else if (entity == "amp")
                out += '&';
            else if (entity == "quot")
                out += '"';
            else if (entity == "apos")
                out += '\'';
            else if (!entity.empty() && entity[0] == '#') {
                // "&#x41;" and "&#65;" both give code 65: the hexadecimal digits start after "#x",
                // the decimal ones after "#".
                unsigned long code = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X')
                                         ? std::strtoul(entity.c_str() + 2, nullptr, 16)
                                         : std::strtoul(entity.c_str() + 1, nullptr, 10);
                utf8::append(out, char32_t(code));
            } else {
                // An unknown entity is copied through with its ampersand and semicolon.
                out += text.substr(k, semi - k + 1);
            }
            k = semi;
        }
        return out;
    }

    // Expects the cursor right behind the opening tag, so leading and trailing spaces stay part of
    // the text. It reads up to the next "</"; a nested element therefore fails, as its closing tag
    // has the wrong name.
    bool readText(const std::string& tag, std::string& out) {
        size_t end = s_.find("</", i_);
        if (end == std::string::npos)
            return false;
        out = unescape(s_.substr(i_, end - i_));
        i_ = end;
        return closeTag(tag);
    }

    // Arrays and dictionaries nest at most this deep: a value is built, copied and destroyed recursively.
    static constexpr int kMaxDepth = 64;

    bool parseValue(PlistValue& value, int depth = 0) {
        std::string name;
        bool selfClosing = false, closing = false;
        if (!readTag(name, selfClosing, closing) || closing)
            return false;
        // Both `<true/>` and `<true></true>` are accepted.
        if (name == "true" || name == "false") {
            value.type_ = PlistValue::Type::kBool;
            value.bool_ = name == "true";
            return selfClosing || closeTag(name);
        }
        // The root has depth 0, so containers at depths 0 to 63 pass and the next one fails before
        // recursing. Scalars inside the deepest container are still read.
        if ((name == "dict" || name == "array") && depth >= kMaxDepth)
            return false;
        if (name == "dict") {
            value.type_ = PlistValue::Type::kDict;
            if (selfClosing)
                return true;
            while (!peekClose()) {
                std::string key;
                if (!openTag("key") || !readText("key", key))
                    return false;
                PlistValue member;
                if (!parseValue(member, depth + 1))
                    return false;
                // A repeated key replaces the earlier member.
                value.dict_[key] = std::move(member);
            }
            return closeTag("dict");
        }
        if (name == "array") {
            value.type_ = PlistValue::Type::kArray;
            if (selfClosing)
                return true;
            while (!peekClose()) {
                PlistValue element;
                if (!parseValue(element, depth + 1))
                    return false;
                value.array_.push_back(std::move(element));
            }
            return closeTag("array");
        }
        std::string text;
        // A self-closing scalar such as `<string/>` has empty text but still gets its type.
        if (!selfClosing && !readText(name, text))
            return false;
        if (name == "string") {
            value.type_ = PlistValue::Type::kString;
        } else if (name == "integer") {
            value.type_ = PlistValue::Type::kInteger;
        } else if (name == "real") {
            value.type_ = PlistValue::Type::kReal;
        } else if (name == "date") {
            value.type_ = PlistValue::Type::kDate;
        } else if (name == "data") {
            value.type_ = PlistValue::Type::kData;
            // Only the decoded bytes are kept; text_ stays empty for data.
            return decodeBase64(text, value.data_);
        } else {
            return false;
        }
        value.text_ = text;
        return true;
    }

    const std::string& s_;
    size_t i_ = 0;
};

PlistValue PlistValue::parse(const std::string& xml) {
    // The parser holds a reference to the text, which outlives this temporary.
    return PlistParser(xml).parseDocument();
}

PlistValue PlistValue::load(const std::string& name) {
    std::optional<std::string> text = FileUtils::getInstance().readText(name);
    // A file that gives no text and one that does not parse both end as kNone.
    return text ? parse(*text) : PlistValue();
}

// Numbers come back as written, so a real "1.50" keeps its final zero.
std::string PlistValue::asString(const std::string& fallback) const {
    switch (type_) {
    case Type::kString:
    case Type::kInteger:
    case Type::kReal:
    case Type::kDate:
        return text_;
    case Type::kBool:
        return bool_ ? "true" : "false";
    default:
        return fallback;
    }
}

double PlistValue::asReal(double fallback) const {
    if (type_ == Type::kBool)
        return bool_ ? 1.0 : 0.0;
    if (type_ != Type::kString && type_ != Type::kInteger && type_ != Type::kReal)
        return fallback;
    const char* begin = text_.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    // When no number could be read, strtod leaves the end pointer at the start. Trailing
    // characters are ignored: "12px" reads as 12.
    return end == begin ? fallback : v;
}

int64_t PlistValue::asInteger(int64_t fallback) const {
    // Integers bypass double, which is exact only up to 2^53: 9007199254740993 would come back as
    // 9007199254740992. Out-of-range text is clamped by strtoll.
    if (type_ == Type::kInteger) {
        const char* begin = text_.c_str();
        char* end = nullptr;
        long long v = std::strtoll(begin, &end, 10);
        return end == begin ? fallback : int64_t(v);
    }
    // A real (or a numeric string) beyond the 64-bit range gives its ends, NaN the fallback: the
    // conversion itself would be undefined.
    double v = asReal(double(fallback));
    if (std::isnan(v))
        return fallback;
    if (v <= -9223372036854775808.0)
        return INT64_MIN;
    // INT64_MAX has no exact double, so the test is against 2^63 with >=. Values inside the range
    // are cut towards zero: 2.9 gives 2.
    if (v >= 9223372036854775808.0)
        return INT64_MAX;
    return int64_t(v);
}

bool PlistValue::asBool(bool fallback) const {
    if (type_ == Type::kBool)
        return bool_;
    // The spellings are exact and case-sensitive; other strings give false, not the fallback.
    if (type_ == Type::kString)
        return text_ == "true" || text_ == "YES" || text_ == "1";
    if (type_ == Type::kInteger || type_ == Type::kReal)
        return asReal() != 0.0;
    return fallback;
}

const PlistValue& PlistValue::operator[](const std::string& key) const {
    // One shared empty value stands for every missing member, so lookups can be chained through
    // absent keys without null checks or insertions. A found member is returned by reference and
    // lives no longer than its dictionary.
    static const PlistValue none;
    auto it = dict_.find(key);
    return it == dict_.end() ? none : it->second;
}

bool decodeBase64(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    uint32_t buffer = 0;
    int bits = 0;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            v = ch - '0' + 52;
        else if (ch == '+' || ch == '-')
            v = 62;
        else if (ch == '/' || ch == '_')
            v = 63;
        else if (ch == '=' || std::isspace(static_cast<unsigned char>(ch)))
            continue;
        else
            return false;
        // Six bits come in per character and a byte goes out once eight are pending. For "TQ==",
        // 19 and 16 make 1232 in 12 bits; shifting by 4 gives 77, and the last 4 bits are dropped.
        // Bits already emitted are cut off by the byte cast or the shift.
        buffer = (buffer << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(buffer >> bits));
        }
    }
    return true;
}

bool inflateData(const std::vector<uint8_t>& compressed, std::vector<uint8_t>& out) {
    out.clear();
    if (compressed.empty())
        return false;
    // Zeroed allocator fields make zlib use its default ones; they have to be set before the init
    // call.
    z_stream stream{};
    // 15 + 32: detect gzip or zlib headers.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = uInt(compressed.size());
    uint8_t chunk[16384];
    int result = Z_OK;
    // Each pass offers an empty chunk and keeps only the part that was filled. Truncated input
    // ends the loop too, since inflate reports Z_BUF_ERROR when it can make no progress. Output
    // gathered before a failure stays in `out`.
    while (result == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

bool parsePlistPair(const std::string& text, float& a, float& b) {
    std::string digits;
    for (char ch : text)
        digits += (ch == '{' || ch == '}') ? ' ' : ch;
    // Spaces in the format match any amount of whitespace, so "{3,4}", turned into " 3,4 ", gives
    // 3 and 4. On failure `a` may already be overwritten.
    return std::sscanf(digits.c_str(), " %f , %f", &a, &b) == 2;
}

bool parsePlistRect(const std::string& text, float& x, float& y, float& w, float& h) {
    std::string digits;
    for (char ch : text)
        digits += (ch == '{' || ch == '}') ? ' ' : ch;
    // "{{1,2},{3,4}}" becomes four comma-separated numbers; the braces' nesting is not checked, so
    // "1,2,3,4" passes as well.
    return std::sscanf(digits.c_str(), " %f , %f , %f , %f", &x, &y, &w, &h) == 4;
}

} // namespace eng
