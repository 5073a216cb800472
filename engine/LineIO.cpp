#include "engine/LineIO.h"

#include <algorithm>

namespace tarvilo {

namespace {
constexpr char EndOfInputByte = 26; // Ctrl-Z: old DOS tools end text files with it
} // namespace

void LineReader::Reset() {
    Buffer_.assign(BufferSize + Block, '\0');
    Pos_ = End_ = Block_ = Next_ = Buffer_.data();
    Mask_ = 0;
    Exhausted_ = Failed_ = LineCut_ = EndedWithoutFeed_ = false;
    LinesScanned_ = 0;
}

bool LineReader::Open(const std::string& path) {
    Reset();
    if (File_.OpenForReading(path)) return true;
    Exhausted_ = true;
    return false;
}

void LineReader::OpenStandardInput() {
    Reset();
    File_.UseStandardInput();
}

// Called when the unread bytes hold no line feed: moves them to the front
// and reads more behind them. The buffer never grows: when one line fills
// it, the caller cuts the line.
LineReader::RefillResult LineReader::Refill() {
    if (Exhausted_) return RefillResult::Ended;
    std::size_t kept = static_cast<std::size_t>(End_ - Pos_);
    std::size_t capacity = Buffer_.size() - Block;
    if (kept == capacity) return RefillResult::Full;
    char* data = Buffer_.data();
    std::memmove(data, Pos_, kept);
    char* fresh = data + kept;
    Pos_ = data;
    End_ = Block_ = Next_ = fresh;
    Mask_ = 0;

    std::size_t n = ReadInto(fresh, capacity - kept);
    End_ = fresh + n;
    return n == 0 ? RefillResult::Ended : RefillResult::Read;
}

// Reads into `at`; the input is exhausted at its end, at a failed read and
// at a byte 26, which is not taken.
std::size_t LineReader::ReadInto(char* at, std::size_t room) {
    long n = File_.Read(at, room);
    if (n <= 0) {
        Exhausted_ = true;
        Failed_ = n < 0;
        return 0;
    }
    if (char* stop =
            static_cast<char*>(std::memchr(at, EndOfInputByte, static_cast<std::size_t>(n)))) {
        n = stop - at;
        Exhausted_ = true;
    }
    return static_cast<std::size_t>(n);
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
    while (!Exhausted_ && static_cast<std::size_t>(End_ - Pos_) < size)
        End_ +=
            ReadInto(const_cast<char*>(End_), BufferSize - static_cast<std::size_t>(End_ - Pos_));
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
    static constexpr char CrLf[] = {'\r', '\n'};
    return written && writer.WriteBytes(CrLf, 2);
}

void LineReader::SkipRestOfLine() {
    ConsumeRestOfLine([](const char*, std::size_t) {});
}

bool LineWriter::Open(const std::string& path, const FileHandle& input) {
    Failed_ = false;
    if (!Output_.Open(path, input)) return false;
    StartBuffer();
    return true;
}

void LineWriter::OpenStandardOutput() {
    Failed_ = false;
    Output_.UseStandardOutput();
    StartBuffer();
}

void LineWriter::StartBuffer() {
    Buffer_.resize(BufferSize);
    Cur_ = Buffer_.data();
    Limit_ = Cur_ + Buffer_.size();
}

bool LineWriter::WriteRaw(const char* data, std::size_t size) {
    if (Failed_) return false;
    if (!Output_.File().WriteAll(data, size)) {
        Failed_ = true;
        // No room left: every later write takes the slow path and is refused.
        Limit_ = Cur_ = Buffer_.data();
        return false;
    }
    return true;
}

bool LineWriter::Flush() {
    std::size_t size = static_cast<std::size_t>(Cur_ - Buffer_.data());
    Cur_ = Buffer_.data();
    return size == 0 || WriteRaw(Buffer_.data(), size);
}

bool LineWriter::WriteLineSlow(std::string_view line) {
    if (Failed_ || !Output_.File().IsOpen()) return false;
    if (!Flush()) return false;
    if (line.size() + 2 > Buffer_.size()) {
        static constexpr char CrLf[] = {'\r', '\n'};
        return WriteRaw(line.data(), line.size()) && WriteRaw(CrLf, 2);
    }
    return WriteLine(line);
}

bool LineWriter::WriteBytesSlow(const char* data, std::size_t size) {
    if (Failed_ || !Output_.File().IsOpen()) return false;
    if (!Flush()) return false;
    if (size > Buffer_.size()) return WriteRaw(data, size);
    return WriteBytes(data, size);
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
    bool ok = Flush() && !Failed_;
    ok = ok && Output_.Commit();
    if (!ok) {
        Failed_ = true;
        Output_.Discard();
    }
    Cur_ = Limit_ = nullptr;
    return ok;
}

void LineWriter::Discard() {
    Output_.Discard();
    Cur_ = Limit_ = nullptr;
}

} // namespace tarvilo
