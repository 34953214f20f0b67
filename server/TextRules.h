#pragma once

#include <string>

namespace server {

// Text helpers shared by the handlers: trimming and counting characters of UTF-8 text.
class TextRules {
public:
    // Removes white space (space, tab, CR, LF, vertical tab, form feed) from both ends.
    static std::string trim(const std::string& text);
    // Number of characters (code points) of valid UTF-8; nlohmann JSON rejects invalid UTF-8 on parse.
    static size_t length(const std::string& text);
};

} // namespace server
