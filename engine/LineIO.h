// Line-oriented file access for the correction pass: a line is the bytes up
// to a line feed; CR LF and LF are read, CR LF is always written.
#pragma once

#include "engine/FileHandle.h"
#include "engine/Reading.h"
#include "engine/Worker.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace tarvilo {

class LineWriter;

// Reads the input as lines through a large buffer. A CR directly before a LF
// is dropped (any other CR is data); byte 26 ends the input; a failed read
// ends it too, and is remembered so that the pass can report it.
//
// Line feeds are found 64 bytes at a time and kept as a bit mask, so that
// taking the next line costs a few instructions: most DXF lines are shorter
// than ten bytes, and a call per line would cost more than the copy itself.
//
// A regular file is read ahead by a worker thread into a second buffer while
// the lines of the first are taken; a line that runs from one buffer into
// the next has its start carried over in front of the next one's data.
class LineReader {
  public:
    // A line longer than this may be handed out cut (see ReadLine).
    static constexpr std::size_t BufferSize = 256 * 1024;

    LineReader() = default;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader() { Close(); }

    bool Open(const std::string& path);
    void OpenStandardInput();
    const FileHandle& File() const { return File_; }
    void Close();

    // The next line, valid until the next call; false at the end of input.
    // The 40 bytes from a line's start may always be read (the buffer keeps
    // slack after its data), so short lines can be scanned as one block.
    //
    // A line longer than BufferSize cannot be a marker, a group code or a
    // number, and holding it whole would let one line take all memory: it
    // may be handed out cut, its first piece only, and LineIsCut() holds
    // until the caller has copied or skipped the rest. Whether such a line
    // comes cut or whole depends on where the buffers fall; a caller that
    // needs it whole treats both alike (see IsLong).
    bool ReadLine(std::string_view& line) {
        const char* nl;
        if (!NextLineFeed(nl)) return ReadLineSlow(line);
        line = TakeLine(nl);
        return true;
    }
    bool LineIsCut() const { return LineCut_; }

    // For loops that take lines one after another themselves: the next line
    // that lies wholly in the buffer, and whether it ended in CR LF; false
    // when none is left and the next line needs ReadLine. Between the two,
    // LineStart() is where the next line begins.
    bool TakeBufferedLine(std::string_view& line, bool& crLf) {
        const char* nl;
        if (!NextLineFeed(nl)) return false;
        crLf = nl > Pos_ && nl[-1] == '\r';
        line = TakeLine(nl);
        return true;
    }
    const char* LineStart() const { return Pos_; }
    // The line just handed out is longer than BufferSize, cut or not.
    bool IsLong(std::string_view line) const { return LineCut_ || line.size() > BufferSize; }
    // The number, from 1, of the line handed out last.
    std::uint64_t LineNumber() const {
        std::uint64_t taken = LinesScanned_ - CountBits(Mask_);
        return taken + (LineCut_ || EndedWithoutFeed_ ? 1 : 0);
    }

    // The first `size` bytes of the input (fewer when it is shorter), read
    // ahead without taking anything. Only before the first line is read.
    std::string_view Peek(std::size_t size);
    // Drops the first `size` bytes peeked, before the first line is read.
    void SkipPeeked(std::size_t size) {
        Pos_ += size;
        Block_ = Next_ = Pos_;
    }
    // Writes the rest of a cut line and its line end; false on a failed write.
    bool CopyRestOfLine(LineWriter& writer);
    void SkipRestOfLine();

    // Copies lines to `writer` in the output line form until it has copied
    // one for which `isStop(line)` holds; that line is left in `stopLine`
    // (valid until the next read). Returns false at the end of the input or
    // on a failed write. Runs of lines already ending in CR LF are copied
    // as one block. A cut line is shown to `isStop` by its first piece, so
    // that a test that counts lines sees every one, and copied whole; when
    // it stops the copy, `stopLine` is left empty.
    template <class IsStop>
    bool CopyLinesThrough(LineWriter& writer, IsStop isStop, std::string_view& stopLine);
    // The body of an entity through its code 0: every line whose code (as
    // the reading reads it) `codes` holds has the line after it replaced by
    // `round`'s text (see BodyLoop.h). One loop with its state in locals,
    // since every byte stored to the output could otherwise be taken to
    // change the reader's own fields.
    template <bool Pairs, class Round>
    bool CopyBodyRounding(LineWriter& writer, CodeSet codes, Round& round);

    // The same up to and including the next line "  0", the end of an
    // entity as drawings with right-justified codes write it. Whole 64-byte
    // blocks are looked at together: only their line feeds that lack a CR
    // or end a line in " 0" are looked at one by one.
    bool CopyThroughEntityEnd(LineWriter& writer);
    // The same, writing nothing: the lines are dropped.
    bool SkipThroughEntityEnd();

    bool Failed() const { return Failed_; }

  private:
    static constexpr std::size_t Block = 64;

    // Without a call: x86-64's baseline has no instruction for it.
    static unsigned CountBits(std::uint64_t x) {
        x -= (x >> 1) & 0x5555555555555555ULL;
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        return static_cast<unsigned>((x * 0x0101010101010101ULL) >> 56);
    }

    bool NextLineFeed(const char*& nl) {
        while (Mask_ == 0)
            if (!ScanNextBlock()) return false;
        nl = Block_ + std::countr_zero(Mask_);
        Mask_ &= Mask_ - 1;
        return true;
    }
    std::string_view TakeLine(const char* nl) {
        const char* end = (nl > Pos_ && nl[-1] == '\r') ? nl - 1 : nl;
        std::string_view line(Pos_, static_cast<std::size_t>(end - Pos_));
        Pos_ = nl + 1;
        return line;
    }
    bool ScanNextBlock() {
        if (Next_ >= End_) return false;
        Block_ = Next_;
        Next_ = Block_ + Block;
        Mask_ = LineFeedMask(Block_);
        std::size_t valid = static_cast<std::size_t>(End_ - Block_);
        if (valid < Block) Mask_ &= (std::uint64_t{1} << valid) - 1;
        LinesScanned_ += CountBits(Mask_);
        return true;
    }
    static std::uint64_t LineFeedMask(const char* p) {
#if defined(__SSE2__) || defined(_M_X64)
        const __m128i lf = _mm_set1_epi8('\n');
        std::uint64_t mask = 0;
        for (int i = 0; i < 4; ++i) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
            mask |= std::uint64_t{bits} << (16 * i);
        }
        return mask;
#else
        std::uint64_t mask = 0;
        for (std::size_t i = 0; i < Block; ++i)
            mask |= std::uint64_t{p[i] == '\n'} << i;
        return mask;
#endif
    }

    template <bool Copy> bool PassEntityEnd(LineWriter* copyTo);

    enum class RefillResult { Read, Full, Ended };
    // What one read gave.
    struct Fill {
        std::size_t Size = 0;
        bool Ended = false;  // at the end of the input, a byte 26 or a failed read
        bool Failed = false; // a failed read
    };

    void Reset();
    bool ReadLineSlow(std::string_view& line);
    RefillResult Refill();
    Fill ReadFill(char* at, std::size_t room);
    template <class Sink> void ConsumeRestOfLine(Sink sink);
    char* DataOf(int buffer) {
        return Storage_[buffer].data() + BufferSize;
    }

    FileHandle File_;
    // Two buffers, each BufferSize bytes for the start of a line carried
    // over, BufferSize bytes of data, and Block bytes of slack, so a block
    // can always be loaded whole; the bits past End_ are cleared.
    std::vector<char> Storage_[2];
    int Current_ = 0;         // the buffer whose lines are being taken
    bool Background_ = false; // a regular file: reading ahead pays and never blocks
    bool FillPosted_ = false; // the other buffer is being filled by Ahead_
    Fill Posted_;             // what that fill gave, once Ahead_ is done
    Worker Ahead_;
    const char* Pos_ = nullptr;   // start of the next line
    const char* End_ = nullptr;   // end of the valid bytes
    const char* Block_ = nullptr; // the block that Mask_ describes
    const char* Next_ = nullptr;  // the next block to scan
    std::uint64_t Mask_ = 0;      // line feeds in Block_ not yet taken
    bool Exhausted_ = false;      // no byte will come from the file any more
    bool Failed_ = false;
    bool LineCut_ = false;           // the rest of the last line is still unread
    bool EndedWithoutFeed_ = false;  // the last line had no line feed
    std::uint64_t LinesScanned_ = 0; // line feeds in the blocks scanned so far
};

// Writes lines through a large buffer, every line feed as CR LF. The first
// failed write is remembered and every later write is refused, so a full
// disk can never pass for a finished copy.
class LineWriter {
    friend class LineReader; // its body loop keeps the write position in a local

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
    // The same for bytes in the reader's buffer, which may be read 32 bytes
    // past their start: a short run is copied in two fixed-size moves.
    bool WriteFromReader(const char* data, std::size_t size) {
#if defined(__SSE2__) || defined(_M_X64)
        if (size <= 32 && Limit_ - Cur_ >= 32) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Cur_), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Cur_ + 16), b);
            Cur_ += size;
            return true;
        }
#endif
        return WriteBytes(data, size);
    }
    bool WriteCrLf() {
        if (Limit_ - Cur_ >= 2) {
            Cur_[0] = '\r';
            Cur_[1] = '\n';
            Cur_ += 2;
            return true;
        }
        static constexpr char CrLf[] = {'\r', '\n'};
        return WriteBytesSlow(CrLf, 2);
    }
    // Writes lines that end in CR LF or in a bare LF, which gains its CR.
    bool WriteExpanded(const char* data, std::size_t size);
    // Writes bytes that are already in the output line form.
    bool WriteBytes(const char* data, std::size_t size) {
        if (static_cast<std::size_t>(Limit_ - Cur_) >= size) {
            std::memcpy(Cur_, data, size);
            Cur_ += size;
            return true;
        }
        return WriteBytesSlow(data, size);
    }

    // Room for `size` bytes at the end of the buffer, written by the caller
    // and then kept with Commit; null when the room cannot be had (the
    // buffer is too small, or a write has failed).
    char* Reserve(std::size_t size) {
        if (static_cast<std::size_t>(Limit_ - Cur_) >= size) return Cur_;
        if (Failed_ || !Output_.File().IsOpen() || size > BufferSize || !Flush()) return nullptr;
        return Cur_;
    }
    void Commit(std::size_t size) {
        Cur_ += size;
    }

    // Writes what is buffered and puts the output in place; false if that or
    // any earlier write failed, and the older output is then as it was.
    bool Commit();
    // Drops everything written; the older output stays as it was.
    void Discard();
    // The output is a device or a pipe, written as it goes: what reached it
    // cannot be taken back.
    bool IsDirect() const {
        return Output_.TemporaryPath().empty();
    }
    bool Failed() const {
        return Failed_;
    }

  private:
    bool WriteLineSlow(std::string_view line);
    bool WriteBytesSlow(const char* data, std::size_t size);
    bool Flush();
    bool CollectWrite();
    void MarkFailed();
    void StartBuffer(int buffer);

    OutputFile Output_;
    std::vector<char> Buffers_[2];
    int Current_ = 0;          // the buffer being filled
    bool WritePosted_ = false; // the other buffer is being written by Behind_
    bool PostedOk_ = true;     // how that write went, once Behind_ is done
    Worker Behind_;
    char* Cur_ = nullptr;   // next free byte
    char* Limit_ = nullptr; // end of the buffer; null while closed or failed
    bool Failed_ = false;
};

template <class IsStop>
bool LineReader::CopyLinesThrough(LineWriter& writer, IsStop isStop, std::string_view& stopLine) {
    const char* run = Pos_; // lines read, already in output form, not yet written
    for (;;) {
        const char* nl;
        if (!NextLineFeed(nl)) {
            // The rest of the buffer holds no whole line: write the run and
            // let the ordinary read take the line that straddles the refill.
            if (!writer.WriteBytes(run, static_cast<std::size_t>(Pos_ - run))) return false;
            std::string_view line;
            if (!ReadLineSlow(line)) return false;
            if (LineCut_) {
                bool stop = isStop(line);
                if (!writer.WriteBytes(line.data(), line.size()) || !CopyRestOfLine(writer))
                    return false;
                run = Pos_;
                if (stop) {
                    stopLine = {};
                    return true;
                }
                continue;
            }
            if (!writer.WriteLine(line)) return false;
            if (isStop(line)) {
                stopLine = line;
                return true;
            }
            run = Pos_;
            continue;
        }
        bool crLf = nl > Pos_ && nl[-1] == '\r';
        std::string_view line = TakeLine(nl);
        if (!crLf) {
            // A bare LF gains its CR: write the run up to it and start anew.
            if (!writer.WriteBytes(run, static_cast<std::size_t>(nl - run)) || !writer.WriteCrLf())
                return false;
            run = Pos_;
        }
        if (isStop(line)) {
            stopLine = line;
            return writer.WriteBytes(run, static_cast<std::size_t>(Pos_ - run));
        }
    }
}

} // namespace tarvilo
