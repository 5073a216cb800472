// Why the file layer could not open, read, write or replace a file, as the
// system told it: the kinds a user can act on, and the system's own code.
#pragma once

namespace tarvilo {

enum class FileFault {
    None,
    ReadOnly, // read-only, or writing it is not permitted
    NotFound, // no such file or folder (nor a folder on its way)
    InUse,    // another program holds it (a sharing violation, EBUSY, ETXTBSY)
    DiskFull,
    IsFolder, // a folder stands where a file was wanted
    Other,
};

struct FileError {
    FileFault Kind = FileFault::None;
    long Code = 0; // errno, or Windows' GetLastError()
    bool operator==(const FileError&) const = default;
};

// The error of this thread's last failed file call, until cleared. Kept
// aside from the calls' own results, which stay plain true/false.
FileError LastFileError();
void ClearFileError();

// For the file layer: notes the system's last error (errno, or
// GetLastError() on Windows), or `code`, and gives false.
bool NoteFileError();
bool NoteFileError(long code);
// The same for a folder where a file was wanted, which no call reports.
bool NoteFolder();
#ifdef _WIN32
// The same for a file `name` that would not open: Windows tells a folder
// as access denied.
bool NoteOpenError(const wchar_t* name);
#endif

} // namespace tarvilo
