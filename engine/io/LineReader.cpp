#include "engine/io/LineReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tarvilo {

namespace {
constexpr char EndOfInputByte = 26; // Ctrl-Z: old DOS tools end text files with it

// A checksum that tells a changed file from the one read before: four
// lanes of multiply and rotate over 8-byte words, cheap beside the read.
std::uint64_t Checksum(const char* data, std::size_t size) {
    constexpr std::uint64_t Prime = 0x9E3779B97F4A7C15ULL;
    std::uint64_t lanes[4] = {size, 1, 2, 3};
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int lane = 0; lane < 4; ++lane) {
            std::uint64_t word;
            std::memcpy(&word, data + i + 8 * lane, 8);
            lanes[lane] = std::rotl((lanes[lane] ^ word) * Prime, 29);
        }
    }
    std::uint64_t tail = 0;
    for (; i < size; ++i)
        tail = tail * 131 + static_cast<unsigned char>(data[i]);
    return ((lanes[0] * 3 + lanes[1]) * 5 + lanes[2]) * 7 + lanes[3] + tail * Prime;
}
} // namespace

void LineReader::Reset() {
    Close();
    for (int buffer = 0; buffer < 2; ++buffer) {
        Storage_[buffer].assign(2 * BufferSize + simd::BlockSize, '\0');
        Masks_[buffer].resize(3 * BufferSize / simd::BlockSize);
    }
    Counting_ = false;
    ResetPosition();
}

void LineReader::ResetPosition() {
    StartBuffer(0, 0);
    Exhausted_ = Failed_ = LineCut_ = EndedWithoutFeed_ = EndedAtControlZ_ = false;
    ByteAfterControlZ_ = -1;
    Marks_ = true;
    LinesBefore_ = BufferFeeds_ = 0;
    Taken_ = Taken();
}

bool LineReader::Rewind() {
    Ahead_.Wait();
    FillPosted_ = false;
    if (!File_.IsOpen() || !File_.Rewind()) return false;
    ResetPosition();
    return true;
}

// What one fill gave joins what was taken before, in order.
void LineReader::Take(const Fill& fill) {
    if (Counting_) {
        Taken_.Bytes += fill.Size;
        Taken_.Sum = Taken_.Sum * 0x100000001B3ULL + fill.Sum;
    }
    if (fill.ControlZ) {
        EndedAtControlZ_ = true;
        ByteAfterControlZ_ = fill.AfterControlZ;
    }
}

bool LineReader::Open(const std::string& path) {
    Reset();
    if (!File_.OpenForReading(path)) {
        Exhausted_ = true;
        return false;
    }
    Background_ = File_.IsRegularFile();
    return true;
}

void LineReader::OpenStandardInput() {
    Reset();
    File_.UseStandardInput();
    // A pipe or a terminal may wait for more: reading it ahead could leave
    // a thread waiting after the pass has ended.
    Background_ = false;
}

void LineReader::Close() {
    Ahead_.Stop();
    FillPosted_ = false;
    File_.Close();
}

// Reads at most `room` bytes to `at`. Runs on the worker thread when a
// buffer is filled ahead.
LineReader::Fill LineReader::ReadInto(char* at, std::size_t room) {
    Fill fill;
    long n = File_.Read(at, room);
    if (n <= 0) {
        fill.Ended = true;
        fill.Failed = n < 0;
        return fill;
    }
    if (void* stop = std::memchr(at, EndOfInputByte, static_cast<std::size_t>(n))) {
        const long read = n;
        n = static_cast<char*>(stop) - at;
        fill.Ended = fill.ControlZ = true;
        if (n + 1 < read) fill.AfterControlZ = static_cast<unsigned char>(at[n + 1]);
    }
    fill.Size = static_cast<std::size_t>(n);
    if (Counting_) fill.Sum = Checksum(at, fill.Size);
    return fill;
}

// Scans the first `size` bytes of `buffer`'s data and gives its line feeds.
std::uint64_t LineReader::Scan(int buffer, std::size_t size, bool marks) {
    const simd::IndexArrays index = IndexOf(buffer);
    (marks ? simd::IndexBlocks : simd::IndexFeeds)(DataOf(buffer), size, index);
    return simd::CountFeeds(index.Feeds, (size + simd::BlockSize - 1) / simd::BlockSize);
}

// A buffer's data read and scanned.
LineReader::Fill LineReader::ReadFill(int buffer, bool marks) {
    Fill fill = ReadInto(DataOf(buffer), BufferSize);
    fill.Feeds = Scan(buffer, fill.Size, marks);
    return fill;
}

void LineReader::StartBuffer(int buffer, std::size_t size) {
    Current_ = buffer;
    At_.Data = At_.Pos = At_.Block = DataOf(buffer);
    At_.End = At_.Data + size;
    At_.Feeds = IndexOf(buffer).Feeds;
    At_.Blocks = (size + simd::BlockSize - 1) / simd::BlockSize;
    At_.Next = 0;
    At_.Mask = 0;
}

// Called when the unread bytes hold no line feed: moves to the other
// buffer, carrying them over in front of its data, and has the buffer left
// filled in the background. A line that does not fit the carry area is cut
// by the caller.
LineReader::RefillResult LineReader::Refill() {
    if (Exhausted_) return RefillResult::Ended;
    const std::size_t kept = static_cast<std::size_t>(At_.End - At_.Pos);
    if (kept > BufferSize) return RefillResult::Full;
    // Every line feed of the buffer left behind has been taken.
    LinesBefore_ += BufferFeeds_;
    const int next = 1 - Current_;
    Fill fill;
    if (FillPosted_) {
        Ahead_.Wait();
        FillPosted_ = false;
        fill = Posted_;
    } else {
        fill = ReadFill(next, Marks_);
    }
    Take(fill);
    const char* carried = At_.Pos;
    StartBuffer(next, fill.Size);
    BufferFeeds_ = fill.Feeds;
    std::memcpy(DataOf(next) - kept, carried, kept);
    At_.Pos = At_.Data - kept;
    if (fill.Ended) {
        Exhausted_ = true;
        Failed_ = fill.Failed;
    } else if (Background_) {
        const int free = 1 - Current_;
        Ahead_.Post([this, free, marks = Marks_] { Posted_ = ReadFill(free, marks); });
        FillPosted_ = true;
    }
    return fill.Size == 0 ? RefillResult::Ended : RefillResult::Read;
}

bool LineReader::ReadLineSlow(std::string_view& line) {
    for (;;) {
        RefillResult result = Refill();
        const char* nl;
        if (At_.NextFeed(nl)) {
            line = At_.TakeLine(nl);
            return true;
        }
        if (result == RefillResult::Full) {
            // One line fills the buffer: hand out all of it but a last CR,
            // which may yet turn out to be half of a CR LF.
            const char* end = At_.End[-1] == '\r' ? At_.End - 1 : At_.End;
            line = std::string_view(At_.Pos, static_cast<std::size_t>(end - At_.Pos));
            At_.Pos = end;
            LineCut_ = true;
            return true;
        }
        if (result == RefillResult::Ended) break;
    }
    // The input has ended. Whatever follows the last line feed is one last
    // line; a CR there is data, since no line feed follows it.
    if (At_.Pos == At_.End) return false;
    line = std::string_view(At_.Pos, static_cast<std::size_t>(At_.End - At_.Pos));
    At_.Pos = At_.End;
    EndedWithoutFeed_ = true;
    return true;
}

bool LineReader::TakeStraddlingLine(LineWriter* writer, std::string_view& line) {
    if (!ReadLineSlow(line)) return false;
    if (writer == nullptr) return true;
    return LineCut_ ? writer->WriteBytes(line.data(), line.size()) : writer->WriteLine(line);
}

bool LineReader::FinishLine(LineWriter* writer) {
    if (!LineCut_) return true;
    if (writer != nullptr) return CopyRestOfLine(*writer);
    SkipRestOfLine();
    return true;
}

std::uint64_t LineReader::LineNumber() const {
    std::uint64_t taken = LinesBefore_;
    if (At_.Next > 0) {
        const std::uint64_t taking = At_.Feeds[At_.Next - 1] & ~At_.Mask;
        taken += simd::CountFeeds(At_.Feeds, At_.Next - 1) + simd::CountFeeds(&taking, 1);
    }
    return taken + (LineCut_ || EndedWithoutFeed_ ? 1 : 0);
}

std::string_view LineReader::Peek(std::size_t size) {
    size = std::min(size, BufferSize);
    // Before the first line nothing is taken yet: the bytes can simply be
    // added behind those already here, and the buffer scanned once.
    std::size_t have = static_cast<std::size_t>(At_.End - At_.Pos);
    while (!Exhausted_ && have < size) {
        Fill fill = ReadInto(DataOf(Current_) + have, BufferSize - have);
        Take(fill);
        have += fill.Size;
        if (fill.Ended) {
            Exhausted_ = true;
            Failed_ = fill.Failed;
        }
    }
    StartBuffer(Current_, have);
    BufferFeeds_ = Scan(Current_, have, Marks_);
    return std::string_view(At_.Pos, std::min(size, have));
}

// Hands the rest of a cut line to `sink` piece by piece, up to its line
// feed or the end of the input.
template <class Sink> void LineReader::ConsumeRestOfLine(Sink sink) {
    LineCut_ = false;
    for (;;) {
        const char* nl;
        if (At_.NextFeed(nl)) {
            const char* end = LinePosition::EndsInCrLf(At_.Pos, nl) ? nl - 1 : nl;
            sink(At_.Pos, static_cast<std::size_t>(end - At_.Pos));
            At_.Pos = nl + 1;
            return;
        }
        const char* end = (At_.End > At_.Pos && At_.End[-1] == '\r') ? At_.End - 1 : At_.End;
        sink(At_.Pos, static_cast<std::size_t>(end - At_.Pos));
        At_.Pos = end;
        if (Refill() == RefillResult::Ended) {
            sink(At_.Pos, static_cast<std::size_t>(At_.End - At_.Pos)); // a last CR is data
            At_.Pos = At_.End;
            return;
        }
    }
}

bool LineReader::CopyRestOfLine(LineWriter& writer) {
    bool written = true;
    ConsumeRestOfLine([&](const char* data, std::size_t size) {
        written = written && writer.WriteBytes(data, size);
    });
    return written && writer.WriteCrLf();
}

void LineReader::SkipRestOfLine() {
    ConsumeRestOfLine([](const char*, std::size_t) {});
}

} // namespace tarvilo
