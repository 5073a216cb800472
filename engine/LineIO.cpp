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
    static constexpr char CrLf[] = {'\r', '\n'};
    return written && writer.WriteBytes(CrLf, 2);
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
