/*
 * Sorts system error codes into a few kinds of fault and keeps the latest one for each thread.
 * Each noting function overwrites that record and returns false, so a failing call can note and
 * return in one statement. Nothing here resets the record but ClearFileError.
 */
#include "engine/FileError.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace tarvilo {

namespace {

thread_local FileError Last;

FileFault KindOf(long code) {
#ifdef _WIN32
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return FileFault::ReadOnly;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return FileFault::NotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return FileFault::InUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return FileFault::DiskFull;
    }
#else
    switch (code) {
    case EACCES:
    case EPERM:
    case EROFS:
        return FileFault::ReadOnly;
    case ENOENT:
    case ENOTDIR:
        return FileFault::NotFound;
    case EBUSY:
    case ETXTBSY:
        return FileFault::InUse;
    case ENOSPC:
    case EDQUOT:
        return FileFault::DiskFull;
    }
#endif
    // Codes without a case above end here; 0 gives None, so NoteFileError(0) still returns false
    // but records no fault.
    return code == 0 ? FileFault::None : FileFault::Other;
}

} // namespace

FileError LastFileError() {
    return Last;
}

void ClearFileError() {
    Last = {};
}

bool NoteFileError() {
#ifdef _WIN32
    return NoteFileError(static_cast<long>(GetLastError()));
#else
    return NoteFileError(errno);
#endif
}

bool NoteFileError(long code) {
    Last = {KindOf(code), code};
    return false;
}

bool NoteFolder() {
    Last = {FileFault::IsFolder, 0};
    return false;
}

#ifdef _WIN32
bool NoteOpenError(const wchar_t* name) {
    // Read first, since GetFileAttributesW may replace the thread's last error.
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(name);
    // INVALID_FILE_ATTRIBUTES has every bit set, so without its own test a failed query would pass
    // for a folder.
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return NoteFolder();
    return NoteFileError(static_cast<long>(error));
}
#endif

} // namespace tarvilo
