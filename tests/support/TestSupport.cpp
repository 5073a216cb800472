/*
 * Turns drawings given as text into files in scratch folders, runs a pass over them and hands back
 * the outcome, the output and the report as values a test can compare. RunPass and RunWatched both
 * go through RunIn, which owns the folder for one run; RunCatching picks one of the two and turns
 * a conversion error into a value. Files are read and written in binary mode, so CR and LF reach
 * the pass and the comparison as they stand.
 */
#include "TestSupport.h"

#include "common/Exception.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tarvilo::test {

std::filesystem::path FilesystemPath(const std::string& path) {
    // Built from char8_t, the path is taken as UTF-8 whatever the system's narrow encoding is.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

ScratchDir::~ScratchDir() {
    // The overload with an error code is used because an exception leaving a destructor would end
    // the test program.
    std::error_code ignored;
    std::filesystem::remove_all(FilesystemPath(Path_), ignored);
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(FilesystemPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Subfolders are not entered: each counts as one entry.
std::size_t FilesIn(const std::string& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(FilesystemPath(folder)))
        ++n;
    return n;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(FilesystemPath(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // Stream buffer iterators skip no blanks, so the bytes come back exactly; an empty file gives
    // an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Section(std::string_view entities, std::string_view header) {
    return std::string(header).append(SectionStart).append(entities).append(SectionEnd);
}

std::string MarkedSection(std::string_view entities, std::string_view header) {
    return std::string(header).append("ENTITIES\n").append(entities).append(SectionEnd);
}

std::string HeaderSection(std::string_view groups) {
    return "  0\nSECTION\n  2\nHEADER\n" + std::string(groups) + "  0\nENDSEC\n";
}

std::string WithCrLf(std::string_view lfText) {
    // A CR already there is not looked for: CR LF becomes CR CR LF.
    std::string out;
    for (char c : lfText) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string WithoutCr(std::string_view crLfText) {
    std::string out;
    for (std::size_t i = 0; i < crLfText.size(); ++i)
        if (!(crLfText[i] == '\r' && i + 1 < crLfText.size() && crLfText[i + 1] == '\n'))
            out += crLfText[i];
    return out;
}

PassResult RunOn(std::string_view input, const FixOptions& options) {
    ScratchDir dir;
    WriteFile(dir / "in.dxf", input);
    FixOutcome outcome = RunCorrectionPass(dir / "in.dxf", dir / "in_fix.dxf", options);
    if (ReadFile(dir / "in.dxf") != input) throw std::runtime_error("the pass changed its input");
    // Reading throws when there is no output, so this suits passes expected to leave one; RunPass
    // copes with both.
    return {outcome, ReadFile(dir / "in_fix.dxf")};
}

namespace {

// `run` gets the two paths and fills the report in place. An exception from it passes through, and
// the folder is still removed on the way.
template <class Run> Pass RunIn(std::string_view input, Run run) {
    ScratchDir dir;
    WriteFile(dir / "in.dxf", input);
    Pass pass;
    pass.Outcome = run(dir / "in.dxf", dir / "out.dxf", pass.Report);
    // A missing output is an expected result here. Output alone does not tell it from an empty
    // file; the outcome has to.
    if (std::filesystem::exists(FilesystemPath(dir / "out.dxf")))
        pass.Output = ReadFile(dir / "out.dxf");
    return pass;
}

} // namespace

Pass RunPass(std::string_view input, const FixOptions& options, ShapeListener* shapes) {
    return RunIn(input, [&](const std::string& in, const std::string& out, FixReport& report) {
        return RunCorrectionPass(in, out, options, report, shapes);
    });
}

Pass RunWatched(std::string_view input, const FixOptions& options, GroupListener& groups) {
    return RunIn(input, [&](const std::string& in, const std::string& out, FixReport& report) {
        return RunWatchedPass(in, out, options, report, groups);
    });
}

Ending RunCatching(std::string_view input, const FixOptions& options, ShapeListener* shapes,
                   GroupListener* groups) {
    Ending ending;
    try {
        // When `groups` is given, `shapes` is not used. If the pass throws, Result keeps its
        // defaults; exceptions of other types go on to the test.
        ending.Result = groups != nullptr ? RunWatched(input, options, *groups)
                                          : RunPass(input, options, shapes);
    } catch (const EConvertError& error) {
        ending.Error = error.Message;
    }
    return ending;
}

std::string BareCodes(std::string_view text) {
    std::string out;
    bool code = true;
    // Each round takes one line off the front and flips between code and value, so "  0", "LINE",
    // " 10", " 1.5" becomes "0", "LINE", "10", " 1.5". Text after the last LF is dropped.
    for (std::size_t nl; (nl = text.find('\n')) != std::string_view::npos;
         text.remove_prefix(nl + 1), code = !code) {
        std::string_view line = text.substr(0, nl);
        // A line of blanks alone gives npos, which is cut to the line's length, so the line
        // becomes empty.
        if (code) line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        out.append(line);
        out += '\n';
    }
    return out;
}

bool HasLinuxFailureFiles() {
    // Opened, not looked up: wine opens them but reports no such file.
    return std::ifstream("/proc/self/mem").is_open() &&
           std::ofstream("/dev/full", std::ios::app).is_open();
}

bool FileSnapshot::operator==(const FileSnapshot& other) const {
    return Bytes == other.Bytes && Inode == other.Inode &&
           Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec;
}

ProcessResult RunCliIn(const char* language, const std::vector<std::string>& args) {
    const char* const was = std::getenv("TARVILO_LANG");
    // Copied, because changing the variable may invalidate the pointer getenv gave.
    const std::string saved = was != nullptr ? was : "";
    auto put = [](const char* value, bool set) {
#ifdef _WIN32
        _putenv_s("TARVILO_LANG", set ? value : ""); // "" removes it
#else
        if (set)
            setenv("TARVILO_LANG", value, 1);
        else
            unsetenv("TARVILO_LANG");
#endif
    };
    put(language, true);
    // The tool inherits the environment as it is when it starts, so the variable must be set
    // before this call and put back after it.
    ProcessResult run = RunCli(args);
    put(saved.c_str(), was != nullptr);
    return run;
}

} // namespace tarvilo::test
