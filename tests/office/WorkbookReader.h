#pragma once

// Test support: reads saved files back with readers we did not write (python3
// with openpyxl for .xlsx, xlrd for .xls; see read_workbook.py), and a
// temporary folder per test.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace office::testing {

struct ProcessResult {
    int exitCode = -1; // -1 when the program could not run or was killed
    std::string out;
    std::string err;
};

// Runs a program (looked up in PATH) with arguments, no shell, and waits for it.
ProcessResult RunProcess(const std::vector<std::string>& argv);

// The first of $PARCEL_PYTHON, /usr/bin/python3 and python3 on PATH that can
// import the module (Debian's python3-openpyxl and python3-xlrd install into
// /usr/bin/python3, which another python3 earlier on PATH may not see).
// Empty, with `why` explaining, when there is none.
std::string FindPython(const std::string& module, std::string& why);

// One line of a reader's report: a kind and its fields.
struct Fact {
    std::string kind;
    std::map<std::string, std::string> fields;
    std::string operator[](const std::string& key) const;
};

struct ReadBack {
    std::string error; // empty when the reader ran and reported
    std::vector<Fact> facts;

    bool ok() const { return error.empty(); }
    std::vector<std::string> sheets() const;
    std::vector<const Fact*> of(const std::string& kind) const;
    std::vector<const Fact*> all(const std::string& kind, const std::string& sheet) const;
    const Fact* cell(const std::string& sheet, const std::string& ref) const;
    // The sheet's cells by reference ("A1").
    std::map<std::string, const Fact*> cells(const std::string& sheet) const;
    std::optional<double> width(const std::string& sheet, int col) const;
};

// format is "xlsx" or "xls".
ReadBack ReadWorkbook(const std::string& format, const std::filesystem::path& file);

// Extracts a stream of a compound file with xlrd's reader; error text or "" and the bytes.
std::string ReadCompoundStream(const std::filesystem::path& file, const std::string& stream, std::string& bytes);

// A fresh folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& content);

} // namespace office::testing
