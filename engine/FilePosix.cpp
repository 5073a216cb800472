// The file layer on POSIX systems.
#include "engine/FileHandle.h"

#include "common/Text.h"
#include "engine/FileError.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvilo {

namespace {

int Fd(std::intptr_t native) {
    return static_cast<int>(native);
}

FileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The folder part of a path ("." when there is none) and its last name.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
        return;
    }
    // Assigned in place: GCC 12 takes the copies of substr for overlapping.
    folder.assign(path, 0, slash == 0 ? 1 : slash);
    name.assign(path, slash + 1);
}

// Where a chain of symbolic links ends: `path` itself when it is no link,
// and the name the last link points at when that is not there yet. Empty
// for a loop of links.
std::string LinkEnd(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return {};
        target.resize(static_cast<std::size_t>(n));
        if (target[0] != '/') {
            std::string folder, name;
            SplitPath(path, folder, name);
            target = folder + "/" + target;
        }
        path = std::move(target);
    }
    return {};
}

// The process's own open files by the names the system gives them. Opened
// anew by such a name, standard output redirected into a log would be
// written over from its start, or replaced by a new file; the descriptor
// itself takes the copy instead, as "-" does. -1 for any other path.
int OwnDescriptor(const std::string& path) {
    if (path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!path.starts_with(prefix)) continue;
        const std::string_view digits = std::string_view(path).substr(prefix.size());
        if (digits.empty() || digits.size() > 6) return -1;
        int fd = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return -1;
            fd = fd * 10 + (c - '0');
        }
        return fd;
    }
    return -1;
}

// Waits until the file's bytes are on the disk. A file system that cannot
// be asked (it keeps nothing in memory, or has no such call) counts as done.
bool SyncData(int fd) {
    while (::fdatasync(fd) != 0) {
        if (errno == EINTR) continue;
        return errno == EINVAL || errno == EROFS || errno == ENOTSUP;
    }
    return true;
}

// The same for a folder's entries, after a rename. The copy is whole under
// its name by then, so a folder that cannot be synced is no failure.
void SyncFolderOf(const std::string& path) {
    std::string folder, name;
    SplitPath(path, folder, name);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    [[maybe_unused]] int ignored = ::fsync(fd);
    ::close(fd);
}

// A name that tells a user who finds it after a crash what it is, short
// enough that the file system takes it whatever the output's name.
std::string TemporaryName(const std::string& folder, const std::string& name, unsigned attempt) {
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const std::string_view kept = CutAtCharacter(name, 200);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) * 2654435761ULL ^
                              static_cast<unsigned long long>(getpid()) << 20 ^ attempt;
    std::string suffix(6, '0');
    for (char& c : suffix) {
        c = Digits[seed % 36];
        seed /= 36;
    }
    return folder + "/" + std::string(kept) + ".tarvilo-tmp." + suffix;
}

// The new file being written, kept where a signal handler can reach it
// without allocating. One pass writes at a time in this program.
char UnfinishedOutput[PATH_MAX];
std::atomic<bool> HasUnfinishedOutput{false};

void NoteUnfinishedOutput(const std::string& path) {
    HasUnfinishedOutput = false;
    if (path.empty() || path.size() >= sizeof UnfinishedOutput) return;
    path.copy(UnfinishedOutput, path.size());
    UnfinishedOutput[path.size()] = '\0';
    HasUnfinishedOutput = true;
}

// Keeps signals away while the new file is made and noted: a handler that
// came between the two would find no file to remove and leave it behind.
// The pass's worker threads are not running while an output is opened.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &Old_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &Old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t Old_;
};

// A new file beside `target`, under a name no other file has; -1 when none
// can be made.
int CreateTemporary(const std::string& target, std::string& temporary) {
    std::string folder, name;
    SplitPath(target, folder, name);
    int fd = -1;
    for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName(folder, name, attempt);
        SignalsHeld held;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) NoteUnfinishedOutput(temporary);
        if (fd < 0 && errno != EEXIST) break;
    }
    return fd;
}

} // namespace

void RemoveUnfinishedOutput() {
    if (HasUnfinishedOutput.exchange(false)) ::unlink(UnfinishedOutput);
}

bool FileHandle::OpenForReading(const std::string& path) {
    Close();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return NoteFileError();
    struct stat st {};
    // open(2) gives a handle on a folder too; a folder is not a drawing.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        S_ISDIR(st.st_mode) ? NoteFolder() : NoteFileError();
        ::close(fd);
        return false;
    }
    Native_ = fd;
    return true;
}

void FileHandle::UseStandardInput() {
    Close();
    Native_ = STDIN_FILENO;
    Borrowed_ = true;
}

void FileHandle::UseStandardOutput() {
    Close();
    Native_ = STDOUT_FILENO;
    Borrowed_ = true;
}

bool FileHandle::IsOpen() const {
    return Native_ >= 0;
}

std::optional<FileIdentity> FileHandle::Identity() const {
    struct stat st {};
    if (!IsOpen() || ::fstat(Fd(Native_), &st) != 0) return std::nullopt;
    return IdentityOf(st);
}

bool FileHandle::IsRegularFile() const {
    struct stat st {};
    return IsOpen() && ::fstat(Fd(Native_), &st) == 0 && S_ISREG(st.st_mode);
}

long FileHandle::Read(char* data, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(Fd(Native_), data, size);
        if (n >= 0) return static_cast<long>(n);
        if (errno != EINTR) {
            NoteFileError();
            return -1;
        }
    }
}

bool FileHandle::WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(Fd(Native_), data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return NoteFileError();
        }
        if (n == 0) return NoteFileError(ENOSPC);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FileHandle::Rewind() {
    return IsOpen() && ::lseek(Fd(Native_), 0, SEEK_SET) == 0;
}

bool FileHandle::Close() {
    if (Native_ < 0) return true;
    int rc = Borrowed_ ? 0 : ::close(Fd(Native_));
    Native_ = -1;
    Borrowed_ = false;
    return rc == 0;
}

namespace {

// Through any link, the input itself: replacing it would lose the drawing
// the user asked to correct.
bool IsTheInput(const struct stat& output, const FileHandle& input) {
    return input.Identity() == IdentityOf(output);
}

} // namespace

bool NamesStream(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

bool NamesStandardOutput(const std::string& path) {
    return OwnDescriptor(path) == STDOUT_FILENO;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return IdentityOf(st);
}

std::string ComparablePath(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) return path;
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : canonical).string();
}

std::string ComparableEntry(const std::string& path) {
    std::string folder, name;
    SplitPath(path, folder, name);
    if (name.empty() || name == "." || name == "..") return ComparablePath(path);
    const std::string comparable = ComparablePath(folder);
    return comparable.ends_with('/') ? comparable + name : comparable + "/" + name;
}

bool OutputFile::Open(const std::string& path, const FileHandle& input) {
    Discard();
    PermissionsKept_ = true;
    if (path.empty()) return NoteFileError(ENOENT);
    if (const int own = OwnDescriptor(path); own >= 0) {
        const int fd = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
        struct stat st {};
        if (fd < 0) return NoteFileError();
        if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY || ::fstat(fd, &st) != 0 ||
            IsTheInput(st, input)) {
            NoteFileError(EACCES);
            ::close(fd);
            return false;
        }
        File_.Native_ = fd;
        return true;
    }
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    // Nothing there, or a link to where nothing is yet; a loop of links, or
    // a folder that may not be looked into, takes no copy.
    if (!exists && errno != ENOENT) return NoteFileError();
    if (exists) {
        if (S_ISDIR(existing.st_mode)) return NoteFolder();
        if (IsTheInput(existing, input)) return NoteFileError(0);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return NoteFileError();
        if (!S_ISREG(existing.st_mode)) {
            // A device or a pipe cannot be replaced; it takes the copy as it
            // comes (/dev/null, a terminal, a named pipe).
            File_.Native_ = fd;
            return true;
        }
        // It only proved, without changing it, that the user may write the
        // output.
        ::close(fd);
    }

    // A symbolic link keeps pointing where it did: its target is replaced,
    // or made when it is not there yet.
    TargetPath_ = LinkEnd(path);
    if (TargetPath_.empty()) return NoteFileError();
    const int fd = CreateTemporary(TargetPath_, TemporaryPath_);
    if (fd < 0) {
        NoteFileError();
        TemporaryPath_.clear();
        TargetPath_.clear();
        return false;
    }
    File_.Native_ = fd;
    if (exists) {
        // Owner first: changing it clears the set-user bits the mode restores.
        const bool owned = ::fchown(fd, existing.st_uid, existing.st_gid) == 0;
        PermissionsKept_ = ::fchmod(fd, existing.st_mode & 07777) == 0 && owned;
    }
    return true;
}

bool OutputFile::Commit() {
    if (TemporaryPath_.empty()) return File_.Close();
    // A rename may reach the disk before the bytes of the file it names: a
    // power cut soon after would leave an empty or partial file under the
    // output's name.
    const bool synced = SyncData(Fd(File_.Native_));
    const bool closed = File_.Close();
    if (!synced || !closed || ::rename(TemporaryPath_.c_str(), TargetPath_.c_str()) != 0) {
        const int error = errno;
        Discard();
        return NoteFileError(error);
    }
    NoteUnfinishedOutput({});
    TemporaryPath_.clear();
    SyncFolderOf(TargetPath_);
    return true;
}

void OutputFile::Discard() {
    File_.Close();
    if (TemporaryPath_.empty()) return;
    NoteUnfinishedOutput({});
    ::unlink(TemporaryPath_.c_str());
    TemporaryPath_.clear();
}

} // namespace tarvilo
