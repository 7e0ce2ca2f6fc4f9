#pragma once

// A check of a finished .xlsx archive before it may replace an older file.
// libxlsxwriter does not notice failed writes of its own files: when a disk
// fills or a file size limit is reached it reports success for a workbook
// that was cut short, either the archive itself or a part inside it. So the
// archive is opened with libzip's consistency check, every entry is read whole
// and must match its recorded CRC and length, and every XML part must end with
// the closing tag of its root element.

#include "office/engine/Status.h"

#include <string>

namespace office::engine {

// Checks the archive at path; messages name the file as `target`.
Status VerifyXlsxArchive(const std::string& path, const std::string& target);

} // namespace office::engine
