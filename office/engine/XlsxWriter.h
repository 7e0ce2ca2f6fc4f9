#pragma once

// Saving a workbook as an Office Open XML workbook through libxlsxwriter.

#include "office/engine/Status.h"

#include <string>

namespace office::engine {

class Workbook;

// Writes every sheet of the workbook to path, atomically (see AtomicFile).
Status WriteXlsxFile(const Workbook& book, const std::string& path);

} // namespace office::engine
