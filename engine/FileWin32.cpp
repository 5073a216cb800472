// The file layer on Windows. Paths are UTF-8 everywhere else and become UTF-16 here only, for
// the wide calls: the narrow ones go through the system's code page, where a Cyrillic name
// that code page lacks turns into question marks.
#include "engine/FileHandle.h"

#include "common/WindowsText.h"
#include "engine/FileError.h"

#include <windows.h>

#include <atomic>
#include <vector>

namespace tarvilo {

namespace {

// One call reads or writes at most this much: a DWORD holds it, and so does
// the `long` that Read returns, which is 32 bits on Windows.
constexpr DWORD LargestTransfer = 1u << 30;

// From this length on a path gets the \\?\ prefix, which lifts the 260-
// character limit. Below it the prefix is left off: it also turns off
// Windows' own reading of a name (trailing dots and blanks, "/").
constexpr std::size_t LongPathFrom = MAX_PATH - 12;

HANDLE Win(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}

std::intptr_t Native(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// An open handle that closes itself, for the handles this file looks
// through and lets go of again.
class ScopedHandle {
  public:
    explicit ScopedHandle(HANDLE handle) : Handle_(handle) {}
    ~ScopedHandle() {
        if (IsOpen()) CloseHandle(Handle_);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    bool IsOpen() const { return Handle_ != INVALID_HANDLE_VALUE && Handle_ != nullptr; }
    HANDLE Get() const { return Handle_; }

  private:
    HANDLE Handle_;
};

bool HasExtendedPrefix(const std::wstring& path) {
    return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' &&
           (path[2] == L'?' || path[2] == L'.') && path[3] == L'\\';
}

// The path made whole (its folder, "." and ".." resolved, "/" read as "\"),
// as Windows would read it, ready for the calls that take long paths.
std::wstring LongWidePath(const std::wstring& path) {
    if (path.empty() || HasExtendedPrefix(path)) return path;
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return {};
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (size == 0 || size >= full.size()) return {};
    full.resize(size);
    if (full.size() < LongPathFrom || HasExtendedPrefix(full)) return full;
    if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\')
        return L"\\\\?\\UNC\\" + full.substr(2); // \\server\share\...
    return L"\\\\?\\" + full;
}

std::wstring LongWidePath(const std::string& path) {
    return LongWidePath(WidePath(path));
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            std::uint64_t{info.nFileIndexHigh} << 32 | std::uint64_t{info.nFileIndexLow}};
}

std::optional<FileIdentity> IdentityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
    return IdentityOf(info);
}

// Whether another program's sharing lets `path` be deleted, and so replaced.
bool MayBeDeleted(const std::wstring& path) {
    return ScopedHandle(CreateFileW(path.c_str(), DELETE, ShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr))
        .IsOpen();
}

// A look at what a path holds, links followed; asking for the attributes
// alone, it is never kept out by another program's sharing. None for "".
HANDLE Look(const std::wstring& name) {
    return CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Waits until the file's bytes are on the disk.
bool SyncData(HANDLE handle) {
    return FlushFileBuffers(handle) || GetLastError() == ERROR_INVALID_FUNCTION;
}

// Writes the finished copy `from` over the bytes of `to` in place, for an
// output that another program keeps open against being replaced but lets
// others write. Only a copy already whole on the disk gets here, so the
// older output is changed only by a copy that is complete.
bool CopyInPlace(const std::wstring& from, const std::wstring& to) {
    ScopedHandle source(CreateFileW(from.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    ScopedHandle target(CreateFileW(to.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!source.IsOpen() || !target.IsOpen()) return false;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(source.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                      nullptr))
            return false;
        if (got == 0) break;
        DWORD written = 0;
        if (!WriteFile(target.Get(), buffer.data(), got, &written, nullptr) || written != got)
            return false;
    }
    return SetEndOfFile(target.Get()) && SyncData(target.Get());
}

// Puts the finished copy `temporary` in the place of `target`.
bool Replace(const std::wstring& target, const std::wstring& temporary) {
    auto rename = [&] {
        return MoveFileExW(temporary.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    };
    auto gone = [&] { return GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES; };
    if (gone()) return rename();
    // ReplaceFileW keeps what Windows keeps of a file beyond its bytes (its
    // security, creation time, short name). It is not tried on an output
    // that a viewer keeps open without sharing its deletion, which it
    // cannot replace (and where some of its versions leave a file behind).
    if (MayBeDeleted(target) && ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                             REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return true;
    // A replacement that failed half-way may have taken the older output.
    if (gone()) return rename();
    if (!CopyInPlace(temporary, target)) return false;
    DeleteFileW(temporary.c_str());
    return true;
}

// The path a handle's file really has, links followed; empty when Windows cannot tell.
std::wstring FinalPath(HANDLE handle) {
    DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
    if (size == 0) return {};
    std::wstring path(size, L'\0');
    size = GetFinalPathNameByHandleW(handle, path.data(), size, FILE_NAME_NORMALIZED);
    if (size == 0 || size >= path.size()) return {};
    path.resize(size);
    return path;
}

// The folder part of a path and its last name.
void SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name) {
    const std::size_t slash = path.find_last_of(L"\\/");
    folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    name = slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A name that tells a user who finds it after a crash what it is, short
// enough that the file system takes it whatever the output's name.
std::wstring TemporaryName(const std::wstring& folder, const std::wstring& name, unsigned attempt) {
    static constexpr wchar_t Digits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::size_t keep = name.size() < 200 ? name.size() : 200;
    if (keep > 0 && keep < name.size() && IS_HIGH_SURROGATE(name[keep - 1]))
        --keep; // never half of a character
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    unsigned long long seed = static_cast<unsigned long long>(now.QuadPart) * 2654435761ULL ^
                              static_cast<unsigned long long>(GetCurrentProcessId()) << 20 ^
                              attempt;
    std::wstring suffix(6, L'0');
    for (wchar_t& c : suffix) {
        c = Digits[seed % 36];
        seed /= 36;
    }
    return LongWidePath(folder + name.substr(0, keep) + L".tarvilo-tmp." + suffix);
}

// The new file being written, kept where a console control handler can
// reach it without allocating. One pass writes at a time in this program.
wchar_t UnfinishedOutput[32768];
std::atomic<bool> HasUnfinishedOutput{false};
// A console control handler runs on a thread of its own: it waits while the
// new file is being made and noted, so that it never comes between the two
// and misses a file that is there.
SRWLOCK MakingOutput = SRWLOCK_INIT;

void NoteUnfinishedOutput(const std::wstring& path) {
    HasUnfinishedOutput = false;
    if (path.empty() || path.size() >= sizeof UnfinishedOutput / sizeof UnfinishedOutput[0]) return;
    path.copy(UnfinishedOutput, path.size());
    UnfinishedOutput[path.size()] = L'\0';
    HasUnfinishedOutput = true;
}

// What of an older output's attributes the new file takes over; read-only
// outputs are refused before, and the others are Windows' to keep.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

} // namespace

void RemoveUnfinishedOutput() {
    // The writing handle shares deletion, so the name goes at once and the
    // file with the handle, when the program ends.
    AcquireSRWLockExclusive(&MakingOutput);
    if (HasUnfinishedOutput.exchange(false)) DeleteFileW(UnfinishedOutput);
    ReleaseSRWLockExclusive(&MakingOutput);
}

bool FileHandle::OpenForReading(const std::string& path) {
    Close();
    const std::wstring name = LongWidePath(path);
    if (name.empty()) return NoteFileError(ERROR_INVALID_NAME);
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened at all.
    HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return NoteOpenError(name.c_str());
    Native_ = Native(handle);
    return true;
}

void FileHandle::UseStandardInput() {
    Close();
    Native_ = Native(GetStdHandle(STD_INPUT_HANDLE));
    Borrowed_ = true;
}

void FileHandle::UseStandardOutput() {
    Close();
    Native_ = Native(GetStdHandle(STD_OUTPUT_HANDLE));
    Borrowed_ = true;
}

bool FileHandle::IsOpen() const {
    return Win(Native_) != INVALID_HANDLE_VALUE;
}

std::optional<FileIdentity> FileHandle::Identity() const {
    if (!IsOpen()) return std::nullopt;
    return IdentityOf(Win(Native_));
}

bool NamesStream(const std::string& path) {
    ScopedHandle look(Look(LongWidePath(path)));
    return look.IsOpen() && GetFileType(look.Get()) != FILE_TYPE_DISK;
}

bool NamesStandardOutput(const std::string&) {
    return false;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    ScopedHandle look(Look(LongWidePath(path)));
    if (!look.IsOpen()) return std::nullopt;
    return IdentityOf(look.Get());
}

std::string ComparableEntry(const std::string& path) {
    std::wstring full = LongWidePath(path);
    if (full.empty()) return path;
    // The folder as Windows names it, so that a short name (PROGRA~1) or
    // another way there compares equal; the last name may not exist yet.
    std::wstring folder, name;
    SplitPath(full, folder, name);
    if (DWORD size = GetLongPathNameW(folder.c_str(), nullptr, 0); size > 0) {
        std::wstring longFolder(size, L'\0');
        size = GetLongPathNameW(folder.c_str(), longFolder.data(), size);
        if (size > 0 && size < longFolder.size()) {
            longFolder.resize(size);
            if (!longFolder.ends_with(L'\\')) longFolder += L'\\';
            full = longFolder + name;
        }
    }
    // Whether a path came with the prefix for long paths says nothing of the file.
    if (full.starts_with(L"\\\\?\\UNC\\")) {
        full.erase(2, 6);
    } else if (HasExtendedPrefix(full)) {
        full.erase(0, 4);
    }
    // Windows compares names as its file systems do: letters in upper case,
    // one by one, whatever the language.
    CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    return Utf8FromWide(full);
}

std::string ComparablePath(const std::string& path) {
    // An existing file is compared by the path Windows gives it, its links
    // followed, as a copy written there would be placed.
    ScopedHandle look(Look(LongWidePath(path)));
    const std::wstring final = look.IsOpen() ? FinalPath(look.Get()) : std::wstring();
    return ComparableEntry(final.empty() ? path : Utf8FromWide(final));
}

bool FileHandle::IsRegularFile() const {
    return IsOpen() && GetFileType(Win(Native_)) == FILE_TYPE_DISK;
}

long FileHandle::Read(char* data, std::size_t size) {
    const DWORD wanted = size < LargestTransfer ? static_cast<DWORD>(size) : LargestTransfer;
    DWORD got = 0;
    if (ReadFile(Win(Native_), data, wanted, &got, nullptr)) return static_cast<long>(got);
    // A pipe whose writer has gone has simply ended.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : (NoteFileError(), -1);
}

bool FileHandle::WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD wanted = size < LargestTransfer ? static_cast<DWORD>(size) : LargestTransfer;
        DWORD written = 0;
        if (!WriteFile(Win(Native_), data, wanted, &written, nullptr) || written == 0)
            return NoteFileError();
        data += written;
        size -= written;
    }
    return true;
}

bool FileHandle::Rewind() {
    return IsOpen() && SetFilePointerEx(Win(Native_), LARGE_INTEGER{}, nullptr, FILE_BEGIN);
}

bool FileHandle::Close() {
    if (!IsOpen()) return true;
    const bool closed = Borrowed_ || CloseHandle(Win(Native_));
    Native_ = -1;
    Borrowed_ = false;
    return closed;
}

namespace {

// An output that exists already and is a file on the disk: whether it may
// be replaced, which file that replaces (a symbolic link keeps pointing
// where it did), and the attributes the copy takes over.
bool MayReplace(HANDLE look, const std::wstring& name, const FileHandle& input,
                std::wstring& target, DWORD& attributes) {
    BY_HANDLE_FILE_INFORMATION existing{};
    if (!GetFileInformationByHandle(look, &existing)) return NoteFileError();
    if (existing.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return NoteFolder();
    if (existing.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        return NoteFileError(ERROR_ACCESS_DENIED);
    // Through any link or spelling, the input itself: replacing it would
    // lose the drawing the user asked to correct.
    if (input.Identity() == IdentityOf(existing)) return false;
    // Proves, without changing it, that the user may write the output and
    // that no other program holds it against writing. One that holds it
    // against being replaced only takes the copy in place (Commit).
    ScopedHandle probe(
        CreateFileW(name.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!probe.IsOpen()) return NoteFileError();
    if (std::wstring final = FinalPath(look); !final.empty()) target = final;
    attributes = existing.dwFileAttributes & KeptAttributes;
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    return true;
}

// A new file beside `target`, under a name no other file has.
HANDLE CreateTemporary(const std::wstring& target, DWORD attributes, std::wstring& temporary) {
    std::wstring folder, last;
    SplitPath(target, folder, last);
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = TemporaryName(folder, last, attempt);
        // Other programs may read and write it, and an interrupt may remove
        // its name while it is open.
        AcquireSRWLockExclusive(&MakingOutput);
        handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, ShareAll, nullptr, CREATE_NEW,
                             attributes, nullptr);
        const DWORD error = GetLastError();
        if (handle != INVALID_HANDLE_VALUE) NoteUnfinishedOutput(temporary);
        ReleaseSRWLockExclusive(&MakingOutput);
        if (handle == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS) break;
    }
    return handle;
}

} // namespace

bool OutputFile::Open(const std::string& path, const FileHandle& input) {
    Discard();
    const std::wstring name = LongWidePath(path);
    if (name.empty()) return NoteFileError(ERROR_INVALID_NAME);

    ScopedHandle look(Look(name));
    if (!look.IsOpen() && GetLastError() != ERROR_FILE_NOT_FOUND) return NoteFileError();
    std::wstring target = name;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (look.IsOpen() && GetFileType(look.Get()) != FILE_TYPE_DISK) {
        // A device or a pipe cannot be replaced; it takes the copy as it
        // comes (NUL, the console, a named pipe).
        HANDLE device = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        if (device == INVALID_HANDLE_VALUE) return NoteFileError();
        File_.Native_ = Native(device);
        return true;
    }
    if (look.IsOpen() && !MayReplace(look.Get(), name, input, target, attributes)) return false;
    std::wstring temporary;
    HANDLE handle = CreateTemporary(target, attributes, temporary);
    if (handle == INVALID_HANDLE_VALUE) return NoteFileError();
    File_.Native_ = Native(handle);
    TemporaryPath_ = Utf8FromWide(temporary);
    TargetPath_ = Utf8FromWide(target);
    return true;
}

bool OutputFile::Commit() {
    if (TemporaryPath_.empty()) return File_.Close();
    // A rename may reach the disk before the bytes of the file it names: a
    // power cut soon after would leave an empty or partial file under the
    // output's name.
    const bool synced = SyncData(Win(File_.Native_));
    const bool closed = File_.Close();
    const std::wstring temporary = WidePath(TemporaryPath_);
    const std::wstring target = WidePath(TargetPath_);
    if (!synced || !closed || !Replace(target, temporary)) {
        const DWORD error = GetLastError();
        Discard();
        return NoteFileError(static_cast<long>(error));
    }
    NoteUnfinishedOutput({});
    TemporaryPath_.clear();
    return true;
}

void OutputFile::Discard() {
    File_.Close();
    if (TemporaryPath_.empty()) return;
    NoteUnfinishedOutput({});
    DeleteFileW(WidePath(TemporaryPath_).c_str());
    TemporaryPath_.clear();
}

} // namespace tarvilo
