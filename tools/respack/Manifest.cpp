/*
 * Reads a line-based manifest into sheet settings and an ordered list of entries. Loading reads
 * the file, derives its folder and hands the text to parse, which cuts comments, splits each line
 * into words and acts on the first one. Lines starting with `set` change running defaults that
 * later entries copy, so the order of lines matters. The result is built locally and moved out
 * only when the whole text is accepted.
 */
#include "tools/respack/Manifest.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace respack {

namespace {

// Splits at any run of whitespace, so a name, path or parameter value cannot contain a space.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        out.push_back(word);
    return out;
}

// Splits "key=value" into `params`, resolving a value "$name" from `defaults`.
bool addParam(const std::string& word, const Params& defaults, Params& params, std::string& error) {
    // The first '=' separates key from value, so the value may contain more of them. An empty
    // value is accepted, an empty key is not.
    auto eq = word.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "expected key=value, got '" + word + "'";
        return false;
    }
    std::string key = word.substr(0, eq);
    std::string value = word.substr(eq + 1);
    if (!value.empty() && value[0] == '$') {
        // "$name|filter" keeps the filters after the referenced value.
        auto bar = value.find('|');
        // For "$main|dark" the bar is at index 5, so the reference is the 4 characters after '$',
        // and "|dark" is appended to the value found.
        std::string ref = value.substr(1, bar == std::string::npos ? std::string::npos : bar - 1);
        auto it = defaults.find(ref);
        if (it == defaults.end()) {
            error = "unknown reference $" + ref;
            return false;
        }
        // The reference is replaced at once by its current value, so a later `set` of the same
        // name does not change it. The inserted text is not searched for references again.
        value = it->second + (bar == std::string::npos ? "" : value.substr(bar));
    }
    // A repeated key replaces the earlier value, which is how an entry overrides a default.
    params[key] = value;
    return true;
}

} // namespace

bool Manifest::parse(const std::string& text, const std::string& folder, Manifest& out, std::string& error) {
    Manifest result;
    result.folder = folder;
    Params defaults;
    std::set<std::string> names;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // In "set c=#30AAFF # blue" the first '#' follows '=' and is passed over, while the second
        // starts the comment. A '#' inside a word also cuts the line there.
        auto hash = line.find('#');
        // A colour such as #30AAFF follows '=' and is not a comment.
        while (hash != std::string::npos && hash > 0 && line[hash - 1] == '=')
            hash = line.find('#', hash + 1);
        if (hash != std::string::npos)
            line.erase(hash);
        auto w = words(line);
        if (w.empty())
            continue;
        // Returns false so that callers can report and leave in one statement. Passing `error`
        // itself is fine, since the new text is complete before it is assigned.
        auto fail = [&](const std::string& message) {
            error = "line " + std::to_string(number) + ": " + message;
            return false;
        };
        if (w[0] == "sheet" && w.size() == 2) {
            result.sheet = w[1];
        } else if (w[0] == "max-width" && w.size() == 2) {
            char* end = nullptr;
            long width = std::strtol(w[1].c_str(), &end, 10);
            // The end pointer must reach the end of the word, so "512px" is refused instead of
            // being read as 512.
            if (*end != '\0' || width < 16 || width > 16384)
                return fail("max-width must be a number from 16 to 16384");
            result.maxWidth = static_cast<int>(width);
        } else if (w[0] == "height" && w.size() == 2 && w[1] == "used") {
            result.exactHeight = true;
        } else if (w[0] == "gap" && w.size() == 2) {
            ManifestEntry entry;
            entry.kind = ManifestEntry::kGap;
            entry.line = number;
            char* end = nullptr;
            const long width = std::strtol(w[1].c_str(), &end, 10);
            // The height is read only when an 'x' directly follows the width. Otherwise it stays 0
            // and fails the test below, as "64" does; "64x32" gives 64 and 32.
            const long height = *end == 'x' ? std::strtol(end + 1, &end, 10) : 0;
            if (*end != '\0' || width < 1 || height < 1 || width > 16384 || height > 16384)
                return fail("gap needs a size WxH in pixels");
            // A gap has no position, so x and y carry its width and height instead.
            entry.x = int(width);
            entry.y = int(height);
            result.entries.push_back(std::move(entry));
        } else if (w[0] == "set" && w.size() >= 2) {
            for (size_t i = 1; i < w.size(); ++i)
                if (!addParam(w[i], defaults, defaults, error))
                    return fail(error);
        } else if ((w[0] == "frame" || w[0] == "image") && w.size() >= 3) {
            ManifestEntry entry;
            entry.kind = w[0] == "frame" ? ManifestEntry::kFrame : ManifestEntry::kImage;
            entry.name = w[1];
            entry.source = w[2];
            entry.line = number;
            // The entry gets its own copy, so later `set` lines do not affect it. References in
            // its own parameters look only at the defaults, not at other words on the line.
            entry.params = defaults;
            for (size_t i = 3; i < w.size(); ++i)
                if (!addParam(w[i], defaults, entry.params, error))
                    return fail(error);
            if (auto at = entry.params.find("at"); at != entry.params.end()) {
                char* end = nullptr;
                const long x = std::strtol(at->second.c_str(), &end, 10);
                // Without a comma y becomes -1 and the range test refuses it, so both numbers are
                // required.
                const long y = *end == ',' ? std::strtol(end + 1, &end, 10) : -1;
                // An `at` inherited from the defaults is checked as well, so setting it there
                // makes a later image entry fail.
                if (*end != '\0' || x < 0 || y < 0 || x > 16384 || y > 16384 || entry.kind != ManifestEntry::kFrame)
                    return fail("at= needs a frame's place as X,Y in pixels");
                entry.placed = true;
                entry.x = int(x);
                entry.y = int(y);
            }
            // Frames and images share one set of names. Gaps are never entered in it, so they can
            // repeat freely.
            if (!names.insert(entry.name).second)
                return fail("duplicate name " + entry.name);
            result.entries.push_back(std::move(entry));
        } else {
            return fail("cannot read '" + line + "'");
        }
    }
    bool hasFrames = false;
    // Gaps count as frames here, so a manifest needs no sheet line only when it holds nothing but
    // images.
    for (const auto& e : result.entries)
        hasFrames = hasFrames || e.kind != ManifestEntry::kImage;
    if (hasFrames && result.sheet.empty()) {
        error = "frames without a sheet line";
        return false;
    }
    out = std::move(result);
    return true;
}

bool Manifest::load(const std::string& path, Manifest& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto slash = path.find_last_of('/');
    // "art/ui/a.txt" gives "art/ui", and a bare file name gives the current folder.
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!parse(text.str(), folder, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

} // namespace respack
