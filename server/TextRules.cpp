/*
 * Scans bytes to trim ASCII white space and to count UTF-8 characters.
 */
#include "server/TextRules.h"

namespace server {

std::string TextRules::trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(blanks);
    return text.substr(begin, end - begin + 1);
}

size_t TextRules::length(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text) {
        // Continuation bytes look like 10xxxxxx and are not counted: "é", bytes C3 A9, counts as
        // one.
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

} // namespace server
