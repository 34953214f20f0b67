#pragma once

#include <string>
#include <vector>

namespace levelc {

// One message about a source file, pointing at the line it concerns (0 when it concerns the whole file).
struct Diagnostic {
    std::string file;
    int line = 0;
    std::string message;

    // "file:line: message", the form editors and terminals link to.
    std::string text() const;
};

// Collects the errors and warnings of one compiler run. An error stops the outputs from being written; a
// warning is only shown.
class Diagnostics {
public:
    void error(const std::string& file, int line, const std::string& message);
    void warning(const std::string& file, int line, const std::string& message);

    bool hasErrors() const { return !errors_.empty(); }
    const std::vector<Diagnostic>& errors() const { return errors_; }
    const std::vector<Diagnostic>& warnings() const { return warnings_; }

    // Every warning and error, one per line, warnings first.
    std::string report() const;

private:
    std::vector<Diagnostic> errors_;
    std::vector<Diagnostic> warnings_;
};

} // namespace levelc
