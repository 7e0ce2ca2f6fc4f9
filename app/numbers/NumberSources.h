#pragma once

// The files numbers are loaded from, whichever way they arrive (dropped, opened, given
// on the command line). Each file's reader is chosen by what the file holds: a zip
// package is read as an .xlsx workbook and a compound file as an .xls workbook, both
// through the number column of their first sheet (NumberColumn); a file named .csv is
// read as comma-separated values the same way, and so is piped text (standard input) that
// is tab- or comma-separated or starts with a number column's title; anything else is a
// text file of one number per line (see NumberFile: read once under a cap, decoded line by
// line).
//
// Several files give their numbers in order. A folder, a missing, unreadable, empty or
// binary file, or a workbook without numbers refuses the whole load with a reason, so
// that the list the user had stays as it was. A number that GBK cannot carry exactly is
// kept as a line that is listed but not sent.

#include "NumberFile.h"

#include "runtime/files/Status.h"

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct FilesRead {
    NumberLines numbers;
    std::vector<FileIdentity> sources; // the files read, which no output may replace
};

// Paths are runtime texts, as the drop target and the dialogs hand them over. Answers the
// files' numbers, or why the load is refused.
rt::Result<FilesRead> ReadNumberFiles(const std::vector<std::string>& paths);

// The paths of a file list: one path, or several, each followed by CR LF.
std::vector<std::string> SplitFileList(std::string_view list);

// True when the first bytes of a file show it is not text: control bytes other than
// line breaks, tabs and form feeds, unless the NUL bytes are those of UTF-16 text.
bool LooksBinary(std::string_view head);

} // namespace app
