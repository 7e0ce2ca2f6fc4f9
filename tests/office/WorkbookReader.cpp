/*
 * Reads saved workbooks back with external Python readers and exposes what they report.
 * ReadWorkbook picks a module for the format, FindPython finds an interpreter that can import it,
 * and RunProcess runs read_workbook.py and collects its output. ParseFacts turns each output line
 * into a Fact: a kind, then tab-separated key=value fields whose values arrive hex-encoded.
 * ReadBack's lookups rescan the whole fact list on every call. TempDir, ReadFile and WriteFile
 * give tests a scratch folder and whole-file I/O.
 */
#include "WorkbookReader.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace office::testing {
namespace {

// PARCEL_OFFICE_TEST_DIR is a macro that names the folder holding the Python scripts.
const std::string kScriptDir = PARCEL_OFFICE_TEST_DIR;

// Takes two hex digits per output byte, so "414" yields one byte and drops the trailing digit. An
// empty input gives an empty string, and std::stoi throws on a pair that is not hex.
std::string Unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::vector<Fact> ParseFacts(const std::string& text) {
    std::vector<Fact> facts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream parts(line);
        Fact fact;
        // The first tab-separated token is the kind; every later token is a field.
        std::getline(parts, fact.kind, '\t');
        std::string field;
        while (std::getline(parts, field, '\t')) {
            size_t eq = field.find('=');
            fact.fields[field.substr(0, eq)] = Unhex(field.substr(eq + 1));
        }
        facts.push_back(std::move(fact));
    }
    return facts;
}

} // namespace

// The child's stdout and stderr go to two pipes, and the parent reads both under poll. Reading one
// pipe to the end first could block forever while the child waits on the other, full pipe.
// exitCode stays -1 when a pipe cannot be made, when the child is killed by a signal, or when fork
// fails; in that case both pipes reach EOF at once. An exec failure shows as exit code 127.
ProcessResult RunProcess(const std::vector<std::string>& argv) {
    ProcessResult result;
    int outPipe[2], errPipe[2];
    if (::pipe(outPipe) != 0)
        return result;
    if (::pipe(errPipe) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return result;
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        // execvp needs the argument array to end with a null pointer.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR are included so that a closed pipe is read once more, returns 0
            // and is retired. A descriptor set to -1 is ignored by poll.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // Only a normal exit sets exitCode; a signal leaves it at -1.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

// Runs "import <module>" with each candidate in order and returns the first one that exits 0; if
// none does, it fills `why` and returns an empty string.
std::string FindPython(const std::string& module, std::string& why) {
    std::vector<std::string> candidates;
    if (const char* chosen = std::getenv("PARCEL_PYTHON"))
        candidates.emplace_back(chosen);
    candidates.emplace_back("/usr/bin/python3");
    candidates.emplace_back("python3");
    for (const std::string& python : candidates) {
        ProcessResult probe = RunProcess({python, "-c", "import " + module});
        if (probe.exitCode == 0)
            return python;
    }
    why = "no python3 that can import " + module + " (tried $PARCEL_PYTHON, /usr/bin/python3, python3); " +
          "install the Debian package python3-" + module;
    return {};
}

// A missing key yields "<no key>" instead of throwing, so comparisons with it simply fail and test
// messages show which field was absent.
std::string Fact::operator[](const std::string& key) const {
    auto it = fields.find(key);
    return it == fields.end() ? std::string("<no " + key + ">") : it->second;
}

std::vector<std::string> ReadBack::sheets() const {
    std::vector<std::string> names;
    for (const Fact& fact : facts)
        if (fact.kind == "sheet")
            names.push_back(fact["name"]);
    return names;
}

std::vector<const Fact*> ReadBack::of(const std::string& kind) const {
    std::vector<const Fact*> found;
    for (const Fact& fact : facts)
        if (fact.kind == kind)
            found.push_back(&fact);
    return found;
}

// Facts without a "sheet" field compare as "<no sheet>", so they never match a real sheet name.
std::vector<const Fact*> ReadBack::all(const std::string& kind, const std::string& sheet) const {
    std::vector<const Fact*> found;
    for (const Fact& fact : facts)
        if (fact.kind == kind && fact["sheet"] == sheet)
            found.push_back(&fact);
    return found;
}

// Returns the first matching fact in report order, or null when the sheet has no cell with that
// reference.
const Fact* ReadBack::cell(const std::string& sheet, const std::string& ref) const {
    for (const Fact* fact : all("cell", sheet))
        if ((*fact)["ref"] == ref)
            return fact;
    return nullptr;
}

// If two facts share a reference, the later one replaces the earlier in the map.
std::map<std::string, const Fact*> ReadBack::cells(const std::string& sheet) const {
    std::map<std::string, const Fact*> byRef;
    for (const Fact* fact : all("cell", sheet))
        byRef[(*fact)["ref"]] = fact;
    return byRef;
}

// The column is compared as a decimal string against the reader's zero-based "col" field.
std::optional<double> ReadBack::width(const std::string& sheet, int col) const {
    for (const Fact* fact : all("width", sheet))
        if ((*fact)["col"] == std::to_string(col))
            return std::stod((*fact)["width"]);
    return std::nullopt;
}

ReadBack ReadWorkbook(const std::string& format, const std::filesystem::path& file) {
    ReadBack book;
    // Any format other than "xlsx" uses xlrd.
    std::string module = format == "xlsx" ? "openpyxl" : "xlrd";
    std::string python = FindPython(module, book.error);
    // On this path error already holds FindPython's explanation and facts stay empty, so ok() is
    // false.
    if (python.empty())
        return book;
    ProcessResult run = RunProcess({python, kScriptDir + "/read_workbook.py", format, file.string()});
    if (run.exitCode != 0) {
        book.error = module + " could not read " + file.string() + ":\n" + run.err;
        return book;
    }
    book.facts = ParseFacts(run.out);
    return book;
}

std::string ReadCompoundStream(const std::filesystem::path& file, const std::string& stream, std::string& bytes) {
    std::string why;
    std::string python = FindPython("xlrd", why);
    if (python.empty())
        return why;
    std::filesystem::path out = file.string() + ".stream";
    ProcessResult run = RunProcess({python, kScriptDir + "/read_compound.py", file.string(), stream, out.string()});
    if (run.exitCode != 0)
        return "xlrd could not read " + file.string() + ":\n" + run.err + run.out;
    if (!run.out.empty())
        return "xlrd warned about " + file.string() + ":\n" + run.out;
    bytes = ReadFile(out);
    std::filesystem::remove(out);
    return {};
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "office-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place; if it fails, path_ stays empty.
    if (::mkdtemp(pattern.data()))
        path_ = pattern;
}

TempDir::~TempDir() {
    // Every filesystem call here uses the error_code overload, so cleanup never throws from the
    // destructor.
    std::error_code ignored;
    // A test may have made the folder read-only; removal needs write access.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    // Each folder inside also needs write access to the owner, or its entries cannot be deleted.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
        if (entry.is_directory(ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& file, const std::string& content) {
    // trunc replaces any earlier content rather than appending to it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

} // namespace office::testing
