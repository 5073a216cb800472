// Helpers shared by the test suites: scratch folders, whole-file reads and
// writes, passes run on a drawing given as text, a snapshot that proves an
// input was left alone, and running the command-line tool as a user would.
#pragma once

#include "engine/CorrectionPass.h"
#include "engine/WatchedPass.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace tarvilo::test {

// A fresh folder under `parent` (the system's temporary folder by default),
// removed with everything in it at the end of the test.
class ScratchDir {
  public:
    explicit ScratchDir(const std::string& parent = "");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return Path_; }
    std::string Path(std::string_view name) const { return *this / name; }
    std::string operator/(std::string_view name) const { return Path_ + "/" + std::string(name); }

  private:
    std::string Path_;
};

// A UTF-8 path as the system's own; on Windows a narrow one would go through
// the code page.
std::filesystem::path FilesystemPath(const std::string& path);

void WriteFile(const std::string& path, std::string_view bytes);
// How many entries a folder holds: what a pass leaves behind shows here.
std::size_t FilesIn(const std::string& folder);
std::string ReadFile(const std::string& path);

// Drawings written inline, as LF text. `entities` is the section's own
// lines, from the "  0" of its first entity up to, not including, the "  0"
// before ENDSEC; `header` is whatever comes before the section.
inline constexpr std::string_view SectionStart = "  0\nSECTION\n  2\nENTITIES\n";
inline constexpr std::string_view SectionEnd = "  0\nENDSEC\n  0\nEOF\n";
// A whole drawing: `header`, then the entity section as a drawing program
// opens it.
std::string Section(std::string_view entities, std::string_view header = {});
// The same with the section opened by its ENTITIES line alone, which is all
// the pass looks for.
std::string MarkedSection(std::string_view entities, std::string_view header = {});
// A HEADER section holding `groups`.
std::string HeaderSection(std::string_view groups);

// Turns every LF into CR LF: how the tool writes each line.
std::string WithCrLf(std::string_view lfText);
// Drops every CR that stands before a LF.
std::string WithoutCr(std::string_view crLfText);

// Runs a pass on `input` in a scratch folder and reads the output back;
// throws if the pass changed its input.
struct PassResult {
    FixOutcome Outcome;
    std::string Output;
};
PassResult RunOn(std::string_view input, const FixOptions& options = {});

// The same with the report, telling `shapes` when given, or (RunWatched)
// telling `groups` the groups of the watched walk.
struct Pass {
    FixOutcome Outcome{};
    std::string Output; // empty when the pass left none
    FixReport Report;
};
Pass RunPass(std::string_view input, const FixOptions& options, ShapeListener* shapes = nullptr);
Pass RunWatched(std::string_view input, const FixOptions& options, GroupListener& groups);

// The same, with the message of the EConvertError that ended the pass
// instead of the exception.
struct Ending {
    Pass Result;
    std::optional<std::string> Error;
};
Ending RunCatching(std::string_view input, const FixOptions& options,
                   ShapeListener* shapes = nullptr, GroupListener* groups = nullptr);

// The same drawing with every group code written without its blanks, as
// drawings read as code/value pairs have them. The text alternates code and
// value lines from its first line.
std::string BareCodes(std::string_view text);

// What a file holds and when it last changed: equal before and after a pass
// only if the pass neither wrote to nor replaced it. Taken on POSIX systems
// only, where the suites that need it are built.
struct FileSnapshot {
    std::string Bytes;
    ino_t Inode = 0;
    timespec Modified{};

    static FileSnapshot Take(const std::string& path);
    bool operator==(const FileSnapshot& other) const;
};

// One run of the command-line tool, as a user would start it.
struct ProcessResult {
    int ExitStatus = -1;
    std::string Stdout;
    std::string Stderr;
    long PeakMemoryKiB = 0;
};
// `standardInput` is what the tool reads from its standard input.
ProcessResult RunCli(const std::vector<std::string>& args, std::string_view standardInput = {});
// The same with its messages in one language ("en", "ru"), as TARVILO_LANG
// chooses; the variable is as it was afterwards.
ProcessResult RunCliIn(const char* language, const std::vector<std::string>& args);

// Whether Linux's /dev/full and /proc/self/mem can be reached, which the
// tests of failed writes and reads provoke failures with. Under wine they can
// (its drive Z: is the machine's file system); on Windows itself, not.
bool HasLinuxFailureFiles();

// Bytes free on the file system that holds `path`.
unsigned long long FreeBytes(const std::string& path);

} // namespace tarvilo::test
