// The engine's file layer: the one place that talks to the operating
// system's file calls. Paths are UTF-8; one source per system implements it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvilo {

// What tells one file from every other on the machine, whatever path
// reaches it.
struct FileIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    bool operator==(const FileIdentity&) const = default;
    auto operator<=>(const FileIdentity&) const = default;
};

// An open file that closes itself.
class FileHandle {
  public:
    FileHandle() = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }

    // An existing file (not a folder), read-only; other programs may go on
    // reading and writing it.
    bool OpenForReading(const std::string& path);
    // The process's standard input or output, which Close leaves open.
    void UseStandardInput();
    void UseStandardOutput();
    bool IsOpen() const;
    // A file on a disk, as opposed to a pipe, a terminal or a device: one
    // whose reads never wait for more to come.
    bool IsRegularFile() const;
    // The open file's identity; none when closed or when the system cannot
    // tell.
    std::optional<FileIdentity> Identity() const;

    // Reads up to `size` bytes; 0 at the end, -1 on a failed read.
    long Read(char* data, std::size_t size);
    // Writes all `size` bytes; false on a failed or short write.
    bool WriteAll(const char* data, std::size_t size);
    // Goes back to the first byte; false for what cannot seek (a pipe).
    bool Rewind();
    // False if closing reported an error (a late write error, for example).
    bool Close();

  private:
    friend class OutputFile;
    // A file descriptor, or a Windows HANDLE; -1 (also Windows' invalid
    // handle) while closed.
    std::intptr_t Native_ = -1;
    bool Borrowed_ = false; // a standard stream: not ours to close
};

// Where a pass writes. A regular file is written as a new file beside it and
// put in its place only by Commit, so a failed or interrupted pass never
// leaves a partial copy under the output's name, and an older output stays
// whole until the new one is complete; the new file's bytes are on the disk
// before it takes the name. A device, a pipe or one of the process's own
// open files (/dev/stdout, /dev/fd/N) is written as it stands, since it
// cannot be replaced.
class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the new file unless it was committed.
    ~OutputFile() { Discard(); }

    // Fails, creating and changing nothing, when the output is a folder or
    // may not be written (read-only, or held by another program), when its
    // folder takes no new file, or when the path reaches `input` itself
    // through any link or spelling.
    bool Open(const std::string& path, const FileHandle& input);
    void UseStandardOutput() { File_.UseStandardOutput(); }

    FileHandle& File() { return File_; }

    // Closes the file and puts it in the output's place, with the older
    // output's permission bits (on Windows, its attributes and what else
    // Windows keeps of a replaced file). A symbolic link keeps pointing where
    // it did, also at a file not there yet. On Windows an output that another
    // program keeps open against being replaced, but not against writing,
    // takes the finished copy in place. False when closing or replacing
    // failed; the older output is then as it was.
    bool Commit();
    // Closes and removes the new file; the older output stays as it was.
    void Discard();

    // Whether the new file took the older output's permission bits and
    // owner (or there was no older output); a user who set them would
    // otherwise find them gone unawares.
    bool KeptPermissions() const { return PermissionsKept_; }

    // The name of the new file while it exists, else empty (for tests).
    const std::string& TemporaryPath() const { return TemporaryPath_; }

  private:
    FileHandle File_;
    std::string TemporaryPath_; // the new file, while it is not committed
    std::string TargetPath_;    // what it replaces
    bool PermissionsKept_ = true;
};

// Whether `path` names something there that is neither a regular file nor
// a folder (a pipe, a device, a socket): what can be read only once. Looked
// at without opening it, since opening a pipe may wait for its writer.
bool NamesStream(const std::string& path);

// Whether an output path names the process's standard output by one of the
// names the system gives it (/dev/stdout, /dev/fd/1); "-" aside.
bool NamesStandardOutput(const std::string& path);

// The identity of the file `path` names, links followed; none when nothing
// is there.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// `path` spelled so that two spellings of one file compare equal as text,
// also while the file does not exist: absolute, "." and ".." resolved, the
// links of the folders that exist followed; on Windows with "\" and in one
// letter case, as Windows compares names.
std::string ComparablePath(const std::string& path);
// The same, except that a last name that is a link is not followed: the
// entry `path` itself names. Writing `path` replaces ComparablePath(path);
// when the two differ, a copy written there lands elsewhere.
std::string ComparableEntry(const std::string& path);

// Removes the new file of the output being written, if any, so that an
// interrupted program leaves nothing behind. Safe to call from a signal
// handler; the program is expected to end right after.
void RemoveUnfinishedOutput();

} // namespace tarvilo
