// Reading the input as lines: a line is the bytes up to a line feed; CR LF
// and LF are read.
#pragma once

#include "engine/FileHandle.h"
#include "engine/io/Worker.h"
#include "engine/simd/Index.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvilo {

class LineWriter;

// Where the reader stands in its buffer: all that taking the next buffered
// line needs. Kept as one value so that a loop that takes many lines can
// hold it in locals (LineReader::Borrow) and hand it back (Return): every
// byte the loop stores to the output could otherwise be taken to change the
// reader's fields.
struct LinePosition {
    const char* Pos = nullptr;            // start of the next line
    const char* End = nullptr;            // end of the buffer's bytes
    const char* Data = nullptr;           // the buffer's first block
    const std::uint64_t* Feeds = nullptr; // the line feeds of the buffer's blocks
    std::size_t Blocks = 0;               // how many
    std::size_t Next = 0;                 // the block after Block
    const char* Block = nullptr;          // the block that Mask describes
    std::uint64_t Mask = 0;               // line feeds in Block not yet taken

    // The next line feed in the buffer; false when none is left.
    [[gnu::always_inline]] bool NextFeed(const char*& nl) {
        while (Mask == 0) {
            if (Next == Blocks) return false;
            Block = Data + Next * simd::BlockSize;
            Mask = Feeds[Next++];
        }
        nl = Block + std::countr_zero(Mask);
        Mask &= Mask - 1;
        return true;
    }
    static bool EndsInCrLf(const char* lineStart, const char* nl) {
        return nl > lineStart && nl[-1] == '\r';
    }
    // The line ending at `nl`, without its CR LF or LF.
    [[gnu::always_inline]] std::string_view TakeLine(const char* nl) {
        const char* end = EndsInCrLf(Pos, nl) ? nl - 1 : nl;
        std::string_view line(Pos, static_cast<std::size_t>(end - Pos));
        Pos = nl + 1;
        return line;
    }
};

// Reads the input through a large buffer. A CR directly before a LF is
// dropped (any other CR is data); byte 26 ends the input; a failed read ends
// it too, and is remembered so that the pass can report it.
//
// Each buffer is scanned once as it is filled (engine/simd/Index.h), so
// taking the next line costs a few instructions: most DXF lines are shorter
// than ten bytes. A regular file is read and scanned ahead by a worker
// thread into the second buffer while the lines of the first are taken; a
// line that runs from one buffer into the next has its start carried over
// in front of the next one's data.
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
    // Starts reading the open file again from its first byte, for a second
    // reading of the same drawing; false when it cannot seek back (a pipe).
    bool Rewind();

    // What the reading has taken of the input so far: its bytes and a
    // checksum of them, in order. Counted only once asked for, before the
    // first line is read; two readings of one file that took the same
    // bytes agree.
    struct Taken {
        std::uint64_t Bytes = 0;
        std::uint64_t Sum = 0;
        bool operator==(const Taken&) const = default;
    };
    void CountTaken() { Counting_ = true; }
    const Taken& TakenSoFar() const { return Taken_; }
    // The input ended at a byte 26, and the byte after it (-1: none read).
    bool EndedAtControlZ() const { return EndedAtControlZ_; }
    int ByteAfterControlZ() const { return ByteAfterControlZ_; }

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
        if (!At_.NextFeed(nl)) return ReadLineSlow(line);
        line = At_.TakeLine(nl);
        return true;
    }
    bool LineIsCut() const { return LineCut_; }
    // The line just handed out is longer than BufferSize, cut or not.
    bool IsLong(std::string_view line) const { return LineCut_ || line.size() > BufferSize; }

    // The next line if it lies wholly in the buffer, and whether it ended in
    // CR LF; false when none is left there and the next line needs ReadLine.
    // LineStart() is where the next line begins.
    bool TakeBufferedLine(std::string_view& line, bool& crLf) {
        const char* nl;
        if (!At_.NextFeed(nl)) return false;
        crLf = LinePosition::EndsInCrLf(At_.Pos, nl);
        line = At_.TakeLine(nl);
        return true;
    }
    const char* LineStart() const { return At_.Pos; }

    // The next line when it runs past the buffer (no line feed is left
    // there), read the ordinary way and written to `writer`, unless null, in
    // the output line form. Of a line cut at BufferSize only the first piece
    // is in `line` and written: the caller looks at it, then has the rest
    // copied or skipped with FinishLine. False at the end of the input or on
    // a failed write.
    bool TakeStraddlingLine(LineWriter* writer, std::string_view& line);
    bool FinishLine(LineWriter* writer);

    // The position, for a loop that takes lines itself; while it holds it,
    // it calls nothing else of the reader, and then hands it back.
    LinePosition Borrow() const { return At_; }
    void Return(const LinePosition& at) { At_ = at; }

    // The number, from 1, of the line handed out last.
    std::uint64_t LineNumber() const;

    // The first `size` bytes of the input (fewer when it is shorter), read
    // ahead without taking anything. Only before the first line is read.
    std::string_view Peek(std::size_t size);
    // Drops the first `size` bytes peeked, before the first line is read.
    void SkipPeeked(std::size_t size) { At_.Pos += size; }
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

    // The same up to and including the next line that reads `stop`, which
    // ends in " 0" (the entity end of the line reading, "  0"). Only the
    // line feeds the scanning stage marked (a line ending in " 0", a line
    // feed without its CR) are looked at one by one.
    bool CopyThroughMarkedLine(LineWriter& writer, std::string_view stop);
    // The same, writing nothing: the lines are dropped.
    bool SkipThroughMarkedLine(std::string_view stop);

    // Whether the scanning stage marks where an entity may end (see
    // CopyThroughMarkedLine); a reading that never passes lines by their
    // marks turns it off, and the buffers read from then on are scanned
    // for their line feeds alone.
    void MarkEntityEnds(bool on) { Marks_ = on; }

    bool Failed() const { return Failed_; }

  private:
    enum class RefillResult { Read, Full, Ended };
    // What one read gave.
    struct Fill {
        std::size_t Size = 0;
        bool Ended = false;      // at the end of the input, a byte 26 or a failed read
        bool Failed = false;     // a failed read
        std::uint64_t Feeds = 0; // line feeds in what was read (ReadFill)
        std::uint64_t Sum = 0;   // the checksum of what was read, when counting
        bool ControlZ = false;   // it ended at a byte 26
        int AfterControlZ = -1;  // the byte read after it, if any
    };

    template <bool Copy> bool PassMarkedLine(LineWriter* copyTo, std::string_view stop);
    void Reset();
    void ResetPosition();
    void Take(const Fill& fill);
    bool ReadLineSlow(std::string_view& line);
    RefillResult Refill();
    Fill ReadInto(char* at, std::size_t room);
    std::uint64_t Scan(int buffer, std::size_t size, bool marks);
    Fill ReadFill(int buffer, bool marks);
    void StartBuffer(int buffer, std::size_t size);
    template <class Sink> void ConsumeRestOfLine(Sink sink);
    char* DataOf(int buffer) { return Storage_[buffer].data() + BufferSize; }

    FileHandle File_;
    // Two buffers, each BufferSize bytes for the start of a line carried
    // over, BufferSize bytes of data, and a block of slack, so that a block
    // can always be loaded whole; each with the index of its blocks.
    std::vector<char> Storage_[2];
    std::vector<std::uint64_t> Masks_[2]; // Feeds, Bare and ZeroEnds, an array each
    simd::IndexArrays IndexOf(int buffer) {
        std::uint64_t* masks = Masks_[buffer].data();
        const std::size_t blocks = BufferSize / simd::BlockSize;
        return {masks, masks + blocks, masks + 2 * blocks};
    }
    LinePosition At_;
    int Current_ = 0;         // the buffer whose lines are being taken
    bool Background_ = false; // a regular file: reading ahead pays and never blocks
    bool Marks_ = true;       // the scanning stage marks where an entity may end
    bool FillPosted_ = false; // the other buffer is being filled by Ahead_
    Fill Posted_;             // what that fill gave, once Ahead_ is done
    Worker Ahead_;
    bool Exhausted_ = false; // no byte will come from the file any more
    bool Failed_ = false;
    bool Counting_ = false; // Taken_ is kept
    Taken Taken_;
    bool EndedAtControlZ_ = false;
    int ByteAfterControlZ_ = -1;
    bool LineCut_ = false;          // the rest of the last line is still unread
    bool EndedWithoutFeed_ = false; // the last line had no line feed
    std::uint64_t LinesBefore_ = 0; // line feeds in the buffers left behind
    std::uint64_t BufferFeeds_ = 0; // line feeds in the buffer being taken
};

} // namespace tarvilo

#include "engine/io/LineWriter.h"

namespace tarvilo {

template <class IsStop>
bool LineReader::CopyLinesThrough(LineWriter& writer, IsStop isStop, std::string_view& stopLine) {
    const char* run = At_.Pos; // lines read, already in output form, not yet written
    for (;;) {
        const char* nl;
        if (!At_.NextFeed(nl)) {
            // The rest of the buffer holds no whole line.
            if (!writer.WriteBytes(run, static_cast<std::size_t>(At_.Pos - run))) return false;
            std::string_view line;
            if (!TakeStraddlingLine(&writer, line)) return false;
            const bool cut = LineCut_;
            const bool stop = isStop(line);
            if (!FinishLine(&writer)) return false;
            run = At_.Pos;
            if (stop) {
                stopLine = cut ? std::string_view() : line;
                return true;
            }
            continue;
        }
        const bool crLf = LinePosition::EndsInCrLf(At_.Pos, nl);
        std::string_view line = At_.TakeLine(nl);
        if (!crLf) {
            // A bare LF gains its CR: write the run up to it and start anew.
            if (!writer.WriteBytes(run, static_cast<std::size_t>(nl - run)) || !writer.WriteCrLf())
                return false;
            run = At_.Pos;
        }
        if (isStop(line)) {
            stopLine = line;
            return writer.WriteBytes(run, static_cast<std::size_t>(At_.Pos - run));
        }
    }
}

} // namespace tarvilo
