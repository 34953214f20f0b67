/*
 * Writes ZIP archives and plain files so that the target path changes only once the new content is
 * complete. Both writers create the parent directory, fill a ".part" file next to the target and
 * rename it over the target as the last step. Archive entries are gathered in memory by add and
 * handed to libzip in write, in the order they came. Failures come back as false with the reason
 * in error.
 */
#include "tools/levelc/ArchiveWriter.h"

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace levelc {

namespace {

// 1 January 2000, 00:00, in MS-DOS date and time fields.
constexpr zip_uint16_t kDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;

bool makeParent(const std::string& path, std::string& error) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code code;
    if (!parent.empty())
        std::filesystem::create_directories(parent, code);
    if (code) {
        error = "cannot create " + parent.string() + ": " + code.message();
        return false;
    }
    return true;
}

// Puts the finished temporary file in the place of `path` in one step.
bool replaceWith(const std::string& temporary, const std::string& path, std::string& error) {
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (code) {
        error = "cannot replace " + path + ": " + code.message();
        return false;
    }
    return true;
}

} // namespace

void ArchiveWriter::add(const std::string& name, std::vector<uint8_t> bytes) {
    entries_.push_back({name, std::move(bytes)});
}

bool ArchiveWriter::write(const std::string& path, std::string& error) const {
    if (!makeParent(path, error))
        return false;
    const std::string temporary = path + ".part";
    std::remove(temporary.c_str());
    int code = 0;
    zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        error = "cannot create " + temporary + ": " + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return false;
    }
    for (const Entry& entry : entries_) {
        // With the last argument 0 libzip does not own the bytes and reads them in place up to
        // zip_close, so entries_ has to stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : zip_int64_t(-1);
        // A source belongs to the archive once it is added; after a failed add it is still ours to
        // free.
        if (index < 0) {
            if (source)
                zip_source_free(source);
            error = "cannot add " + entry.name + ": " + zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        zip_file_set_dostime(archive, zip_uint64_t(index), kDosTime, kDosDate, 0);
    }
    // The data is compressed and written only here. A failed close leaves the archive open, so it
    // must be discarded.
    if (zip_close(archive) != 0) {
        error = "cannot write " + temporary + ": " + zip_strerror(archive);
        zip_discard(archive);
        return false;
    }
    return replaceWith(temporary, path, error);
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    if (!makeParent(path, error))
        return false;
    const std::string temporary = path + ".part";
    {
        // The block closes the stream before the rename, and the flush makes a late write error
        // show up in the check.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    return replaceWith(temporary, path, error);
}

} // namespace levelc
