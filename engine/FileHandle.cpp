#include "engine/FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvilo {

namespace {
#ifndef O_CLOEXEC
constexpr int O_CLOEXEC = 0;
#endif
#ifndef O_BINARY
constexpr int O_BINARY = 0; // the line form is ours to handle, never the C library's
#endif
} // namespace

bool FileHandle::OpenForReading(const std::string& path) {
    Close();
    int fd = ::open(path.c_str(), O_RDONLY | O_BINARY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // open(2) gives a handle on a folder too; a folder is not a drawing.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    Fd_ = fd;
    return true;
}

bool FileHandle::OpenForWriting(const std::string& path) {
    Close();
    Fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_BINARY | O_CLOEXEC, 0666);
    return Fd_ >= 0;
}

bool FileHandle::SameFileAs(const FileHandle& other) const {
    struct stat a {
    }, b{};
    if (Fd_ < 0 || other.Fd_ < 0) return false;
    if (::fstat(Fd_, &a) != 0 || ::fstat(other.Fd_, &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool FileHandle::TruncateIfRegular() {
    struct stat st {};
    if (::fstat(Fd_, &st) != 0) return false;
    // Devices and pipes have nothing to empty. An empty file is left alone
    // too: on ext4 a truncation to zero makes the later close wait for the
    // whole new content to reach the disk.
    if (!S_ISREG(st.st_mode) || st.st_size == 0) return true;
    return ::ftruncate(Fd_, 0) == 0;
}

long FileHandle::Read(char* data, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(Fd_, data, size);
        if (n >= 0) return static_cast<long>(n);
        if (errno != EINTR) return -1;
    }
}

bool FileHandle::WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(Fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FileHandle::Close() {
    if (Fd_ < 0) return true;
    int rc = ::close(Fd_);
    Fd_ = -1;
    return rc == 0;
}

} // namespace tarvilo
