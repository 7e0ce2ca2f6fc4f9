#pragma once

// A file replaced all at once. Content goes to a temporary file in the target's
// folder; commit() flushes it to disk and renames it over the target, so the
// target is either the old file, whole, or the new one, whole. A temporary
// file that is not committed is removed.

#include "office/engine/Status.h"

#include <cstddef>
#include <string>

namespace office::engine {

class AtomicFile {
public:
    // Creates the temporary file; fails with the reason when the folder
    // cannot take it (missing, read-only, full).
    static Result<AtomicFile> Create(const std::string& target);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    AtomicFile(const AtomicFile&) = delete;
    ~AtomicFile();

    // Where a writer that opens files by name (libxlsxwriter) puts the content.
    const std::string& temporaryPath() const { return temporary_; }

    Status write(const void* data, size_t size);
    // Flushes, closes and renames; the file is then the target.
    Status commit();

private:
    AtomicFile(std::string target, std::string temporary, int fd);
    Status failure(const std::string& doing, int error) const;

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

// The system's text for an errno value.
std::string ErrorText(int error);

} // namespace office::engine
