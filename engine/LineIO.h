// Line-oriented file access for the correction pass: a line is the bytes up
// to a line feed; CR LF and LF are read, CR LF is always written.
#pragma once

#include "engine/FileHandle.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tarvilo {

// Reads the input as lines through a large buffer. A CR directly before a LF
// is dropped (any other CR is data); byte 26 ends the input; a failed read
// ends it too, and is remembered so that the pass can report it.
class LineReader {
  public:
    static constexpr std::size_t BufferSize = 256 * 1024;

    LineReader() = default;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool Open(const std::string& path);
    const FileHandle& File() const { return File_; }
    void Close() { File_.Close(); }

    // The next line, valid until the next call; false at the end of input.
    bool ReadLine(std::string_view& line) {
        const char* nl = static_cast<const char*>(std::memchr(Pos_, '\n', End_ - Pos_));
        if (nl == nullptr) return ReadLineSlow(line);
        const char* e = (nl > Pos_ && nl[-1] == '\r') ? nl - 1 : nl;
        line = std::string_view(Pos_, static_cast<std::size_t>(e - Pos_));
        Pos_ = nl + 1;
        return true;
    }

    bool Failed() const { return Failed_; }

  private:
    bool ReadLineSlow(std::string_view& line);
    bool Refill();

    FileHandle File_;
    std::vector<char> Buffer_;
    const char* Pos_ = nullptr; // next unread byte
    const char* End_ = nullptr; // end of the valid bytes in Buffer_
    bool Exhausted_ = false;    // no byte will come from the file any more
    bool Failed_ = false;
};

// Writes lines through a large buffer, every line feed as CR LF. The first
// failed write is remembered and every later write is refused, so a full
// disk can never pass for a finished copy.
class LineWriter {
  public:
    static constexpr std::size_t BufferSize = 256 * 1024;

    LineWriter() = default;
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    ~LineWriter() { Close(); }

    // Opens without truncating; the caller checks the file's identity and
    // then calls Truncate, so an output that is the input is never emptied.
    bool Open(const std::string& path);
    bool Truncate() { return File_.TruncateIfRegular(); }
    const FileHandle& File() const { return File_; }

    // Writes the line and CR LF; false once any write has failed.
    bool WriteLine(std::string_view line) {
        if (static_cast<std::size_t>(Limit_ - Cur_) >= line.size() + 2) {
            std::memcpy(Cur_, line.data(), line.size());
            Cur_ += line.size();
            Cur_[0] = '\r';
            Cur_[1] = '\n';
            Cur_ += 2;
            return true;
        }
        return WriteLineSlow(line);
    }
    // Writes whole lines, each ended by a LF, turning every LF into CR LF.
    bool WriteText(std::string_view text);

    // Writes what is buffered and closes; false if that or any earlier
    // write failed.
    bool Close();
    bool Failed() const { return Failed_; }

  private:
    bool WriteLineSlow(std::string_view line);
    bool Flush();
    bool WriteRaw(const char* data, std::size_t size);

    FileHandle File_;
    std::vector<char> Buffer_;
    char* Cur_ = nullptr;   // next free byte
    char* Limit_ = nullptr; // end of the buffer; null while closed or failed
    bool Failed_ = false;
};

} // namespace tarvilo
