// An open file that closes itself: the one place that talks to the
// operating system's file calls.
#pragma once

#include <cstddef>
#include <string>

namespace tarvilo {

class FileHandle {
  public:
    FileHandle() = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }

    // An existing file (not a folder), read-only.
    bool OpenForReading(const std::string& path);
    // Created when missing, never truncated here (see TruncateIfRegular).
    bool OpenForWriting(const std::string& path);
    bool IsOpen() const { return Fd_ >= 0; }
    // True when both handles reach the same file (hard or symbolic link).
    bool SameFileAs(const FileHandle& other) const;
    // Empties a regular file that holds anything.
    bool TruncateIfRegular();

    // Reads up to `size` bytes; 0 at the end, -1 on a failed read.
    long Read(char* data, std::size_t size);
    // Writes all `size` bytes; false on a failed or short write.
    bool WriteAll(const char* data, std::size_t size);
    // False if closing reported an error (a late write error, for example).
    bool Close();

  private:
    int Fd_ = -1;
};

} // namespace tarvilo
