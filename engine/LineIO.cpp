#include "engine/LineIO.h"

#include <algorithm>

namespace tarvilo {

namespace {
constexpr char EndOfInputByte = 26; // Ctrl-Z: old DOS tools end text files with it
} // namespace

void LineReader::Reset() {
    Close();
    for (std::vector<char>& storage : Storage_)
        storage.assign(2 * BufferSize + Block, '\0');
    Current_ = 0;
    Pos_ = End_ = Block_ = Next_ = DataOf(0);
    Mask_ = 0;
    Exhausted_ = Failed_ = LineCut_ = EndedWithoutFeed_ = false;
    LinesScanned_ = 0;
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

LineReader::Fill LineReader::ReadFill(char* at, std::size_t room) {
    Fill fill;
    long n = File_.Read(at, room);
    if (n <= 0) {
        fill.Ended = true;
        fill.Failed = n < 0;
        return fill;
    }
    if (char* stop =
            static_cast<char*>(std::memchr(at, EndOfInputByte, static_cast<std::size_t>(n)))) {
        n = stop - at;
        fill.Ended = true;
    }
    fill.Size = static_cast<std::size_t>(n);
    return fill;
}

// Called when the unread bytes hold no line feed: moves to the other
// buffer, carrying them over in front of its data, and has the buffer left
// filled in the background. A line that does not fit the carry area is cut
// by the caller.
LineReader::RefillResult LineReader::Refill() {
    if (Exhausted_) return RefillResult::Ended;
    const std::size_t kept = static_cast<std::size_t>(End_ - Pos_);
    if (kept > BufferSize) return RefillResult::Full;
    const int next = 1 - Current_;
    char* data = DataOf(next);
    Fill fill;
    if (FillPosted_) {
        Ahead_.Wait();
        FillPosted_ = false;
        fill = Posted_;
    } else {
        fill = ReadFill(data, BufferSize);
    }
    std::memcpy(data - kept, Pos_, kept);
    Current_ = next;
    Pos_ = data - kept;
    End_ = data + fill.Size;
    Block_ = Next_ = data;
    Mask_ = 0;
    if (fill.Ended) {
        Exhausted_ = true;
        Failed_ = fill.Failed;
    } else if (Background_) {
        char* free = DataOf(1 - Current_);
        Ahead_.Post([this, free] { Posted_ = ReadFill(free, BufferSize); });
        FillPosted_ = true;
    }
    return fill.Size == 0 ? RefillResult::Ended : RefillResult::Read;
}

namespace {

// For a whole 64-byte block, one bit per byte: its line feeds, and those of
// them that may matter to a copy up to a line "  0": a line feed with no CR
// before it, which gains one, and one that ends a line in " 0" (CR or not).
// The three bytes before the block are read too; a caller that cannot vouch
// for them checks the block's first byte itself.
// `BareMatters` is false for a skip, where line ends are not written.
template <bool BareMatters>
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void
ScanForEntityEnd(const char* block, std::uint64_t& lf, std::uint64_t& wanted) {
    lf = wanted = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i feed = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_set1_epi8('0'), space = _mm_set1_epi8(' ');
    for (int i = 0; i < 4; ++i) {
        const char* p = block + 16 * i;
        auto at = [p](int offset) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset));
        };
        const __m128i b0 = at(0), b1 = at(-1), b2 = at(-2), b3 = at(-3);
        const __m128i isFeed = _mm_cmpeq_epi8(b0, feed);
        const __m128i crBefore = _mm_cmpeq_epi8(b1, cr);
        const __m128i endsInZero =
            _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(b1, zero), _mm_cmpeq_epi8(b2, space)),
                         _mm_and_si128(crBefore, _mm_and_si128(_mm_cmpeq_epi8(b2, zero),
                                                               _mm_cmpeq_epi8(b3, space))));
        const __m128i bare =
            BareMatters ? _mm_cmpeq_epi8(crBefore, _mm_setzero_si128()) : _mm_setzero_si128();
        const __m128i matters = _mm_and_si128(isFeed, _mm_or_si128(endsInZero, bare));
        lf |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(isFeed))} << (16 * i);
        wanted |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(matters))} << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i) {
        if (block[i] != '\n') continue;
        const bool crBefore = block[i - 1] == '\r';
        const char* end = crBefore ? block + i - 1 : block + i;
        const bool endsInZero = end[-1] == '0' && end[-2] == ' ';
        lf |= std::uint64_t{1} << i;
        if ((BareMatters && !crBefore) || endsInZero) wanted |= std::uint64_t{1} << i;
    }
#endif
}

} // namespace

bool LineReader::CopyThroughEntityEnd(LineWriter& writer) {
    return PassEntityEnd<true>(&writer);
}

bool LineReader::SkipThroughEntityEnd() {
    return PassEntityEnd<false>(nullptr);
}

template <bool Copy> bool LineReader::PassEntityEnd(LineWriter* copyTo) {
    static constexpr std::string_view EntityEnd = "  0";
    // Skipping, every write goes nowhere; copying, through the writer.
    struct Sink {
        LineWriter* To;
        bool WriteBytes(const char* data, std::size_t size) {
            return !Copy || To->WriteBytes(data, size);
        }
        // A run of lines ended by a bare line feed, which gains its CR.
        bool WriteRunAndCrLf(const char* data, std::size_t size) {
            return !Copy || (To->WriteFromReader(data, size) && To->WriteCrLf());
        }
        bool WriteLine(std::string_view line) { return !Copy || To->WriteLine(line); }
        bool Failed() const { return Copy && To->Failed(); }
    } writer{copyTo};
    const char* run = Pos_; // lines read, already in output form, not yet written
    // Takes the line ending at `nl`, giving a bare line feed its CR; true
    // when it was the entity's end.
    auto take = [&](const char* nl) {
        const bool crLf = nl > Pos_ && nl[-1] == '\r';
        const std::string_view line = TakeLine(nl);
        if (!crLf) {
            if (!writer.WriteRunAndCrLf(run, static_cast<std::size_t>(nl - run))) return false;
            run = Pos_;
        }
        return line == EntityEnd;
    };
    // Looks at the line feeds `lf` of `block` that may matter; true when one
    // ended the entity. Afterwards the lines of `lf` are taken.
    bool stopped = false;
    auto scan = [&](const char* block, std::uint64_t lf, std::uint64_t wanted) {
        // A line feed whose look back reaches before the next line's start
        // saw bytes that are no part of the input: it is looked at anyway.
        const std::ptrdiff_t unsure = Pos_ - block + 3;
        if (unsure > 0)
            wanted |= lf & ((std::uint64_t{1} << std::min<std::ptrdiff_t>(unsure, 63)) - 1);
        while (wanted != 0) {
            const unsigned at = static_cast<unsigned>(std::countr_zero(wanted));
            wanted &= wanted - 1;
            const std::uint64_t earlier = lf & ((std::uint64_t{1} << at) - 1);
            if (earlier != 0) Pos_ = block + (63 - std::countl_zero(earlier)) + 1;
            Block_ = block;
            Mask_ = lf & ~((std::uint64_t{2} << at) - 1);
            if (take(block + at)) {
                stopped = true;
                return;
            }
            if (writer.Failed()) return;
        }
        if (lf != 0) Pos_ = block + (63 - std::countl_zero(lf)) + 1;
        Mask_ = 0;
    };
    for (;;) {
        // The lines not taken yet of the block under way, then whole blocks.
        bool whole = Mask_ == 0;
        while (!stopped && !writer.Failed() &&
               (!whole || End_ - Next_ >= static_cast<std::ptrdiff_t>(Block))) {
            const char* block = whole ? Next_ : Block_;
            std::uint64_t lf, wanted;
            ScanForEntityEnd<Copy>(block, lf, wanted);
            if (whole) {
                Next_ = block + Block;
                LinesScanned_ += CountBits(lf);
            } else {
                lf = Mask_;
                wanted &= lf;
            }
            scan(block, lf, wanted);
            whole = true;
        }
        if (stopped) return writer.WriteBytes(run, static_cast<std::size_t>(Pos_ - run));
        if (writer.Failed()) return false;
        // The rest of the buffer holds no whole block: its lines one by one.
        const char* nl;
        if (NextLineFeed(nl)) {
            if (take(nl)) return writer.WriteBytes(run, static_cast<std::size_t>(Pos_ - run));
            if (writer.Failed()) return false;
            continue;
        }
        // No whole line is left: write the run and let the ordinary read take
        // the line that straddles the refill.
        if (!writer.WriteBytes(run, static_cast<std::size_t>(Pos_ - run))) return false;
        std::string_view line;
        if (!ReadLineSlow(line)) return false;
        if (LineCut_) {
            if constexpr (Copy) {
                if (!writer.WriteBytes(line.data(), line.size()) || !CopyRestOfLine(*copyTo))
                    return false;
            } else {
                SkipRestOfLine();
            }
        } else {
            if (!writer.WriteLine(line)) return false;
            if (line == EntityEnd) return true;
        }
        run = Pos_;
    }
}

bool LineReader::ReadLineSlow(std::string_view& line) {
    for (;;) {
        RefillResult result = Refill();
        const char* nl;
        if (NextLineFeed(nl)) {
            line = TakeLine(nl);
            return true;
        }
        if (result == RefillResult::Full) {
            // One line fills the buffer: hand out all of it but a last CR,
            // which may yet turn out to be half of a CR LF.
            const char* end = End_[-1] == '\r' ? End_ - 1 : End_;
            line = std::string_view(Pos_, static_cast<std::size_t>(end - Pos_));
            Pos_ = end;
            LineCut_ = true;
            return true;
        }
        if (result == RefillResult::Ended) break;
    }
    // The input has ended. Whatever follows the last line feed is one last
    // line; a CR there is data, since no line feed follows it.
    if (Pos_ == End_) return false;
    line = std::string_view(Pos_, static_cast<std::size_t>(End_ - Pos_));
    Pos_ = Next_ = End_;
    Mask_ = 0;
    EndedWithoutFeed_ = true;
    return true;
}

std::string_view LineReader::Peek(std::size_t size) {
    size = std::min(size, BufferSize);
    // Before the first line nothing is scanned yet: the bytes can simply be
    // added behind those already here.
    while (!Exhausted_ && static_cast<std::size_t>(End_ - Pos_) < size) {
        Fill fill =
            ReadFill(const_cast<char*>(End_), BufferSize - static_cast<std::size_t>(End_ - Pos_));
        End_ += fill.Size;
        if (fill.Ended) {
            Exhausted_ = true;
            Failed_ = fill.Failed;
        }
    }
    return std::string_view(Pos_, std::min(size, static_cast<std::size_t>(End_ - Pos_)));
}

// Hands the rest of a cut line to `sink` piece by piece, up to its line
// feed or the end of the input.
template <class Sink> void LineReader::ConsumeRestOfLine(Sink sink) {
    LineCut_ = false;
    for (;;) {
        const char* nl;
        if (NextLineFeed(nl)) {
            const char* end = (nl > Pos_ && nl[-1] == '\r') ? nl - 1 : nl;
            sink(Pos_, static_cast<std::size_t>(end - Pos_));
            Pos_ = nl + 1;
            return;
        }
        const char* end = (End_ > Pos_ && End_[-1] == '\r') ? End_ - 1 : End_;
        sink(Pos_, static_cast<std::size_t>(end - Pos_));
        Pos_ = end;
        if (Refill() == RefillResult::Ended) {
            sink(Pos_, static_cast<std::size_t>(End_ - Pos_)); // a last CR is data
            Pos_ = Next_ = End_;
            Mask_ = 0;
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

bool LineWriter::Open(const std::string& path, const FileHandle& input) {
    Failed_ = false;
    if (!Output_.Open(path, input)) return false;
    StartBuffer(0);
    return true;
}

void LineWriter::OpenStandardOutput() {
    Failed_ = false;
    Output_.UseStandardOutput();
    StartBuffer(0);
}

void LineWriter::StartBuffer(int buffer) {
    Current_ = buffer;
    Buffers_[buffer].resize(BufferSize);
    Cur_ = Buffers_[buffer].data();
    Limit_ = Cur_ + BufferSize;
}

void LineWriter::MarkFailed() {
    Failed_ = true;
    // No room left: every later write takes the slow path and is refused.
    Limit_ = Cur_ = Buffers_[Current_].data();
}

// Waits for the write under way, if any, and takes in how it went.
bool LineWriter::CollectWrite() {
    if (WritePosted_) {
        Behind_.Wait();
        WritePosted_ = false;
        if (!PostedOk_) MarkFailed();
    }
    return !Failed_;
}

// Hands the full buffer to the worker and goes on in the other one.
bool LineWriter::Flush() {
    char* data = Buffers_[Current_].data();
    std::size_t size = static_cast<std::size_t>(Cur_ - data);
    if (!CollectWrite()) return false;
    if (size == 0) return true;
    Behind_.Post([this, data, size] { PostedOk_ = Output_.File().WriteAll(data, size); });
    WritePosted_ = true;
    StartBuffer(1 - Current_);
    return true;
}

bool LineWriter::WriteLineSlow(std::string_view line) {
    static constexpr char CrLf[] = {'\r', '\n'};
    return WriteBytesSlow(line.data(), line.size()) && WriteBytesSlow(CrLf, 2);
}

// Through the buffers piece by piece, so that everything reaches the file
// in the order it was written.
bool LineWriter::WriteBytesSlow(const char* data, std::size_t size) {
    if (Failed_ || !Output_.File().IsOpen()) return false;
    while (size > 0) {
        if (Cur_ == Limit_ && !Flush()) return false;
        std::size_t n = std::min(size, static_cast<std::size_t>(Limit_ - Cur_));
        std::memcpy(Cur_, data, n);
        Cur_ += n;
        data += n;
        size -= n;
    }
    return true;
}

bool LineWriter::WriteExpanded(const char* data, std::size_t size) {
    const char* end = data + size;
    while (data < end) {
        const char* nl =
            static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
        if (nl == nullptr) return WriteBytes(data, static_cast<std::size_t>(end - data));
        const bool crLf = nl > data && nl[-1] == '\r';
        if (crLf) {
            if (!WriteBytes(data, static_cast<std::size_t>(nl + 1 - data))) return false;
        } else if (!WriteBytes(data, static_cast<std::size_t>(nl - data)) || !WriteCrLf()) {
            return false;
        }
        data = nl + 1;
    }
    return true;
}

bool LineWriter::WriteText(std::string_view text) {
    // Short texts (an entity's first lines): convert straight into the
    // buffer rather than splitting them into lines.
    if (static_cast<std::size_t>(Limit_ - Cur_) >= 2 * text.size() + 2) {
        for (char c : text) {
            if (c == '\n') *Cur_++ = '\r';
            *Cur_++ = c;
        }
        if (!text.empty() && text.back() != '\n') {
            *Cur_++ = '\r';
            *Cur_++ = '\n';
        }
        return true;
    }
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        if (nl == std::string_view::npos) return WriteLine(text);
        if (!WriteLine(text.substr(0, nl))) return false;
        text.remove_prefix(nl + 1);
    }
    return !Failed_;
}

bool LineWriter::Commit() {
    if (!Output_.File().IsOpen()) return !Failed_;
    // The last buffer is written here, after the one under way.
    bool ok = CollectWrite();
    if (ok) {
        const char* data = Buffers_[Current_].data();
        ok = Output_.File().WriteAll(data, static_cast<std::size_t>(Cur_ - data));
    }
    Behind_.Stop();
    ok = ok && Output_.Commit();
    if (!ok) {
        Failed_ = true;
        Output_.Discard();
    }
    Cur_ = Limit_ = nullptr;
    return ok;
}

void LineWriter::Discard() {
    Behind_.Stop();
    WritePosted_ = false;
    Output_.Discard();
    Cur_ = Limit_ = nullptr;
}

} // namespace tarvilo
