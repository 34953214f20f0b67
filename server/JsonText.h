#pragma once

#include <string>

namespace server {

// Appends `text` as a JSON string, exactly as nlohmann::json dumps it (invalid UTF-8 replaced); plain
// printable ASCII, the usual case, is copied as it is. For replies and log lines written as text.
void appendJsonString(std::string& out, const std::string& text);

} // namespace server
