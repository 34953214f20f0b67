#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// One value of an XML property list: the form sprite-sheet and particle-emitter descriptions come in.
class PlistValue {
public:
    enum class Type { kNone, kString, kInteger, kReal, kBool, kData, kDate, kArray, kDict };
    using Dict = std::map<std::string, PlistValue>;
    using Array = std::vector<PlistValue>;

    PlistValue() = default;

    // Parses an XML plist; a kNone value when the text is not one or nests arrays and dictionaries more
    // than 64 deep.
    static PlistValue parse(const std::string& xml);
    // Reads and parses a resource file (found through the resource search paths).
    static PlistValue load(const std::string& name);

    Type type() const { return type_; }
    bool isNone() const { return type_ == Type::kNone; }
    bool isDict() const { return type_ == Type::kDict; }
    bool isArray() const { return type_ == Type::kArray; }

    // Lenient readers: a number reads from integers, reals, booleans and numeric strings; a missing or
    // mistyped value gives the fallback.
    std::string asString(const std::string& fallback = "") const;
    double asReal(double fallback = 0.0) const;
    int64_t asInteger(int64_t fallback = 0) const;
    bool asBool(bool fallback = false) const;
    // Bytes of a <data> element (base64-decoded).
    const std::vector<uint8_t>& asData() const { return data_; }
    const Array& asArray() const { return array_; }
    const Dict& asDict() const { return dict_; }

    // Dictionary member, or a kNone value.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const { return dict_.count(key) != 0; }

private:
    friend class PlistParser;
    Type type_ = Type::kNone;
    std::string text_; // string, integer, real, date: as written
    bool bool_ = false;
    std::vector<uint8_t> data_;
    Array array_;
    Dict dict_;
};

// Decodes base64, skipping whitespace; false on other characters outside the alphabet.
bool decodeBase64(const std::string& text, std::vector<uint8_t>& out);
// Inflates gzip or zlib data; false when it is neither or is damaged.
bool inflateData(const std::vector<uint8_t>& compressed, std::vector<uint8_t>& out);

// Reads "{x,y}" and "{{x,y},{w,h}}" as texture packers write them; false when malformed.
bool parsePlistPair(const std::string& text, float& a, float& b);
bool parsePlistRect(const std::string& text, float& x, float& y, float& w, float& h);

} // namespace eng
