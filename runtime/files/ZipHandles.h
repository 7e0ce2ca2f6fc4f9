#pragma once

// Owners of libzip's handles, for the readers that open an archive: the numbers files
// and the check of a written workbook. Whoever includes this links libzip.

#include <zip.h>

#include <memory>

namespace rt {

struct ZipDiscard {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;
using ZipEntry = std::unique_ptr<zip_file_t, ZipFileClose>;

} // namespace rt
