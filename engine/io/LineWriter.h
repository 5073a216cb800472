// Writing the output as lines, every line feed as CR LF.
#pragma once

#include "engine/FileHandle.h"
#include "engine/io/Worker.h"

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace tarvilo {

// Free room at the end of the writer's buffer: all that writing a few
// bytes needs. Kept as one value so that a loop that writes many lines can
// hold it in locals (LineWriter::Borrow) and hand it back (Return).
struct OutputRoom {
    char* Cur = nullptr;   // next free byte
    char* Limit = nullptr; // end of the buffer; null while closed or failed

    bool Has(std::size_t size) const { return static_cast<std::size_t>(Limit - Cur) >= size; }
    void Put(const char* data, std::size_t size) {
        std::memcpy(Cur, data, size);
        Cur += size;
    }
    // Up to 32 bytes from a place that may be read 32 bytes on (a line in the
    // reader's buffer) into room for 32: one fixed-size move.
    void PutShort(const char* data, std::size_t size) {
        std::memcpy(Cur, data, 32);
        Cur += size;
    }
    void PutCrLf() {
        Cur[0] = '\r';
        Cur[1] = '\n';
        Cur += 2;
    }
};

// Writes lines through a large buffer. The first failed write is remembered
// and every later write is refused, so a full disk can never pass for a
// finished copy.
class LineWriter {
  public:
    static constexpr std::size_t BufferSize = 256 * 1024;

    LineWriter() = default;
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    ~LineWriter() { Discard(); }

    // Opens the output, which must not be `input` (see OutputFile): what is
    // written reaches the output's name only with Commit. A full buffer is
    // written by a worker thread while the next one fills.
    bool Open(const std::string& path, const FileHandle& input);
    bool Open(const std::string& path) { return Open(path, FileHandle()); }
    void OpenStandardOutput();
    // Takes every write and keeps none of it: for a reading that only
    // looks.
    void OpenNowhere();

    // Writes the line and CR LF; false once any write has failed.
    bool WriteLine(std::string_view line) {
        if (Room_.Has(line.size() + 2)) {
            Room_.Put(line.data(), line.size());
            Room_.PutCrLf();
            return true;
        }
        return WriteLineSlow(line);
    }
    // Writes whole lines, each ended by a LF, turning every LF into CR LF.
    bool WriteText(std::string_view text);
    // The same for bytes in the reader's buffer, which may be read 32 bytes
    // past their start: a short run is copied in one fixed-size move.
    bool WriteFromReader(const char* data, std::size_t size) {
        if (size <= 32 && Room_.Has(32)) {
            Room_.PutShort(data, size);
            return true;
        }
        return WriteBytes(data, size);
    }
    bool WriteCrLf() {
        if (Room_.Has(2)) {
            Room_.PutCrLf();
            return true;
        }
        static constexpr char CrLf[] = {'\r', '\n'};
        return WriteBytesSlow(CrLf, 2);
    }
    // Writes lines that end in CR LF or in a bare LF, which gains its CR.
    bool WriteExpanded(const char* data, std::size_t size);
    // Writes bytes that are already in the output line form.
    bool WriteBytes(const char* data, std::size_t size) {
        if (Room_.Has(size)) {
            Room_.Put(data, size);
            return true;
        }
        return WriteBytesSlow(data, size);
    }

    // Room for `size` bytes at the end of the buffer, written by the caller
    // and then kept with Commit; null when the room cannot be had (the
    // buffer is too small, or a write has failed).
    char* Reserve(std::size_t size) {
        if (Room_.Has(size)) return Room_.Cur;
        if (Failed_ || !IsOpen() || size > BufferSize || !Flush()) return nullptr;
        return Room_.Cur;
    }
    void Commit(std::size_t size) { Room_.Cur += size; }

    // The room, for a loop that writes bytes itself; while it holds it, it
    // calls nothing else of the writer, and then hands it back.
    OutputRoom Borrow() const { return Room_; }
    void Return(const OutputRoom& room) { Room_ = room; }

    // Writes what is buffered and puts the output in place; false if that or
    // any earlier write failed, and the older output is then as it was.
    bool Commit();
    // Drops everything written; the older output stays as it was.
    void Discard();
    // The output is a device or a pipe, written as it goes: what reached it
    // cannot be taken back.
    bool IsDirect() const { return Output_.TemporaryPath().empty(); }
    bool KeptPermissions() const { return Output_.KeptPermissions(); }
    bool Failed() const { return Failed_; }

  private:
    bool IsOpen() { return Nowhere_ || Output_.File().IsOpen(); }
    bool WriteLineSlow(std::string_view line);
    bool WriteBytesSlow(const char* data, std::size_t size);
    bool Flush();
    bool CollectWrite();
    void MarkFailed();
    void StartBuffer(int buffer);

    OutputFile Output_;
    std::vector<char> Buffers_[2];
    OutputRoom Room_;
    int Current_ = 0;          // the buffer being filled
    bool WritePosted_ = false; // the other buffer is being written by Behind_
    bool PostedOk_ = true;     // how that write went, once Behind_ is done
    Worker Behind_;
    bool Failed_ = false;
    bool Nowhere_ = false;
};

} // namespace tarvilo
