/*
 * Formats messages about source files and stores them in two lists, errors and warnings, each kept
 * in the order reported.
 */
#include "tools/levelc/Diagnostics.h"

namespace levelc {

std::string Diagnostic::text() const {
    std::string out = file;
    if (line > 0)
        out += ":" + std::to_string(line);
    return out + ": " + message;
}

void Diagnostics::error(const std::string& file, int line, const std::string& message) {
    errors_.push_back({file, line, message});
}

void Diagnostics::warning(const std::string& file, int line, const std::string& message) {
    warnings_.push_back({file, line, message});
}

std::string Diagnostics::report() const {
    std::string out;
    for (const Diagnostic& d : warnings_)
        out += "warning: " + d.text() + "\n";
    for (const Diagnostic& d : errors_)
        out += "error: " + d.text() + "\n";
    return out;
}

} // namespace levelc
