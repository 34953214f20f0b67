/*
 * Expands the {{...}} placeholders of a text from a parameter map and copies everything else
 * unchanged. expand scans the text once and passes the inside of each placeholder to
 * evaluatePlaceholder, which either takes a non-numeric parameter as it stands or lets Arithmetic
 * compute a number, and then runs the filters from left to right. Values travel between these
 * steps as strings, so each filter parses the colour again and writes it back. The first failure
 * ends the whole expansion with false and a message.
 */
#include "tools/respack/SvgTemplate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace respack {

namespace {

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\n");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\n");
    return s.substr(a, b - a + 1);
}

// Succeeds only if strtod consumes the whole string, so "12" is a number but "12px" and "#30AAFF"
// are not. The placeholder code relies on this to tell numeric parameters from colours and words.
bool parseNumber(const std::string& s, double& value) {
    if (s.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// Values within 1e-9 of a whole number print without a fraction, which hides rounding noise from
// the arithmetic. Others get three decimals with trailing zeros cut: 10.5 becomes "10.500", then
// "10.5".
std::string formatNumber(double v) {
    if (std::fabs(v - std::round(v)) < 1e-9)
        return std::to_string(static_cast<long long>(std::llround(v)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (s.back() == '0')
        s.pop_back();
    return s;
}

// Recursive-descent arithmetic over numbers and numeric parameters.
class Arithmetic {
public:
    // The text is copied but the parameters are held by reference, so the map must outlive this
    // object.
    Arithmetic(const std::string& text, const Params& params) : s_(text), params_(params) {}

    // The whole text has to be used up: for "8 8" the sum stops after the first 8, and the
    // leftover makes it an error.
    bool evaluate(double& out, std::string& error) {
        if (!sum(out, error))
            return false;
        skipSpace();
        if (pos_ != s_.size()) {
            error = "cannot read '" + s_ + "'";
            return false;
        }
        return true;
    }

private:
    void skipSpace() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
    }
    // Lowest precedence level. Operands come from product, so with w=20, "w - 8 / 2" gives 16.
    // Folding each operand into out as it is read makes the operators group from the left: "10 - 4
    // - 3" is 6, then 3.
    bool sum(double& out, std::string& error) {
        if (!product(out, error))
            return false;
        for (;;) {
            skipSpace();
            if (pos_ >= s_.size() || (s_[pos_] != '+' && s_[pos_] != '-'))
                return true;
            char op = s_[pos_++];
            double rhs;
            if (!product(rhs, error))
                return false;
            out = op == '+' ? out + rhs : out - rhs;
        }
    }
    // Same loop one level tighter, also grouping from the left: "12 / 2 * 3" is 6, then 18.
    bool product(double& out, std::string& error) {
        if (!factor(out, error))
            return false;
        for (;;) {
            skipSpace();
            if (pos_ >= s_.size() || (s_[pos_] != '*' && s_[pos_] != '/'))
                return true;
            char op = s_[pos_++];
            double rhs;
            if (!factor(rhs, error))
                return false;
            out = op == '*' ? out * rhs : out / rhs;
        }
    }
    // Reads one operand: a bracketed sum, a negated operand, or a number or parameter name. On
    // success pos_ stands just behind it, where the callers look for the next operator.
    bool factor(double& out, std::string& error) {
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == '(') {
            ++pos_;
            if (!sum(out, error))
                return false;
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != ')') {
                error = "missing ')' in '" + s_ + "'";
                return false;
            }
            ++pos_;
            return true;
        }
        // The minus applies to the next factor alone, so "-2 + 5" is 3, and it may be repeated or
        // stand before a bracket.
        if (pos_ < s_.size() && s_[pos_] == '-') {
            ++pos_;
            if (!factor(out, error))
                return false;
            out = -out;
            return true;
        }
        size_t start = pos_;
        while (pos_ < s_.size() &&
               (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' || s_[pos_] == '.'))
            ++pos_;
        std::string token = s_.substr(start, pos_ - start);
        if (token.empty()) {
            error = "cannot read '" + s_ + "'";
            return false;
        }
        // Numbers are tried before names, so a parameter whose name itself reads as a number is
        // never looked up here.
        if (parseNumber(token, out))
            return true;
        auto it = params_.find(token);
        if (it == params_.end()) {
            error = "unknown parameter " + token;
            return false;
        }
        if (!parseNumber(it->second, out)) {
            error = "parameter " + token + " is not a number";
            return false;
        }
        return true;
    }

    std::string s_;
    const Params& params_;
    size_t pos_ = 0;
};

// Channels run from 0 to 1, not 0 to 255.
struct Rgb {
    double r, g, b;
};

bool parseColour(const std::string& s, Rgb& c) {
    if (s.size() != 7 || s[0] != '#')
        return false;
    unsigned v = 0;
    // The digits are checked first because strtoul would quietly stop at a bad character and
    // return the part before it.
    for (size_t i = 1; i < 7; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(s[i])))
            return false;
    }
    v = static_cast<unsigned>(std::strtoul(s.c_str() + 1, nullptr, 16));
    c = {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
    return true;
}

// Clamping keeps every channel to two hex digits, so the text is always seven characters and fits
// buf with its terminator. A channel of 0.5 gives 127.5, rounded to 128, or "80".
std::string formatColour(const Rgb& c) {
    auto ch = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", ch(c.r), ch(c.g), ch(c.b));
    return buf;
}

// Replaces value in place. Each filter needs a #RRGGBB input, and alpha produces rgba(), so alpha
// has to be the last filter in a chain.
bool applyFilter(const std::string& filter, std::string& value, std::string& error) {
    std::string name = filter;
    double arg = 0;
    bool hasArg = false;
    auto open = filter.find('(');
    if (open != std::string::npos) {
        // Once there is an opening bracket, the filter must end in ')' with a number between:
        // "light()" is refused, while plain "light" uses the default.
        if (filter.back() != ')' ||
            !parseNumber(trim(filter.substr(open + 1, filter.size() - open - 2)), arg)) {
            error = "cannot read filter '" + filter + "'";
            return false;
        }
        name = trim(filter.substr(0, open));
        hasArg = true;
    }
    Rgb c;
    if (!parseColour(value, c)) {
        error = "filter " + name + " needs a #RRGGBB colour, got '" + value + "'";
        return false;
    }
    if (name == "light" || name == "dark") {
        double f = hasArg ? arg : 0.3;
        double target = name == "light" ? 1.0 : 0.0;
        c = {c.r + (target - c.r) * f, c.g + (target - c.g) * f, c.b + (target - c.b) * f};
        value = formatColour(c);
    } else if (name == "gray") {
        // Luma-weighted grey, pulled towards white so the greyed picture reads as "not yet done".
        double y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
        // Black with the default shows the lift: y is 0, g becomes 0.45, and the result is
        // #737373.
        double g = y + (1.0 - y) * (hasArg ? arg : 0.45);
        c = {g, g, g};
        value = formatColour(c);
    } else if (name == "alpha") {
        char buf[64];
        std::snprintf(buf, sizeof buf, "rgba(%d,%d,%d,%s)", static_cast<int>(std::lround(c.r * 255)),
                      static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)),
                      formatNumber(hasArg ? arg : 1.0).c_str());
        value = buf;
    } else {
        error = "unknown filter " + name;
        return false;
    }
    return true;
}

bool evaluatePlaceholder(const std::string& inner, const Params& params, std::string& out,
                         std::string& error) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Running one step past the last character flushes the final part, so parts has at least one
    // element even for an empty placeholder and parts[0] is valid.
    for (size_t i = 0; i <= inner.size(); ++i) {
        if (i == inner.size() || inner[i] == '|') {
            parts.push_back(trim(inner.substr(start, i - start)));
            start = i + 1;
        }
    }
    const std::string& expr = parts[0];
    auto direct = params.find(expr);
    double number;
    // A numeric parameter goes through Arithmetic even when it stands alone, so it is formatted
    // like any computed number: "64.0" comes out as "64".
    if (direct != params.end() && !parseNumber(direct->second, number)) {
        // A value may carry its own filters ("fill=#FFAE3A|gray"); they run before the placeholder's.
        std::string value = direct->second;
        auto bar = value.find('|');
        out = trim(value.substr(0, bar));
        // bar sits on the '|' before the filter about to run. For the last filter next is npos,
        // and substr cuts the oversized length at the end of the string.
        while (bar != std::string::npos) {
            auto next = value.find('|', bar + 1);
            if (!applyFilter(trim(value.substr(bar + 1, next - bar - 1)), out, error))
                return false;
            bar = next;
        }
    } else {
        Arithmetic arithmetic(expr, params);
        if (!arithmetic.evaluate(number, error))
            return false;
        out = formatNumber(number);
    }
    for (size_t i = 1; i < parts.size(); ++i)
        if (!applyFilter(parts[i], out, error))
            return false;
    return true;
}

} // namespace

// Inserted values are not scanned again, so a "{{" inside a parameter stays literal. The result is
// built separately and moved into out only at the end, leaving out untouched on failure.
bool SvgTemplate::expand(const std::string& text, const Params& params, std::string& out,
                         std::string& error) {
    std::string result;
    result.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        size_t open = text.find("{{", pos);
        if (open == std::string::npos) {
            result.append(text, pos, std::string::npos);
            break;
        }
        size_t close = text.find("}}", open);
        if (close == std::string::npos) {
            error = "unclosed {{";
            return false;
        }
        result.append(text, pos, open - pos);
        std::string value;
        if (!evaluatePlaceholder(text.substr(open + 2, close - open - 2), params, value, error))
            return false;
        result += value;
        pos = close + 2;
    }
    out = std::move(result);
    return true;
}

} // namespace respack
