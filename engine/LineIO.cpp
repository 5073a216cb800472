#include "engine/LineIO.h"

#include <algorithm>

namespace tarvilo {

namespace {
constexpr char EndOfInputByte = 26; // Ctrl-Z: old DOS tools end text files with it
} // namespace

bool LineReader::Open(const std::string& path) {
    Buffer_.assign(BufferSize + Block, '\0');
    Pos_ = End_ = Block_ = Next_ = Buffer_.data();
    Mask_ = 0;
    Exhausted_ = Failed_ = false;
    if (File_.OpenForReading(path)) return true;
    Exhausted_ = true;
    return false;
}

// Called when the unread bytes hold no line feed: moves them to the front
// and reads more behind them. A line longer than the buffer grows the
// buffer, so memory follows the longest line, never the size of the file.
bool LineReader::Refill() {
    if (Exhausted_) return false;
    std::size_t kept = static_cast<std::size_t>(End_ - Pos_);
    std::size_t offset = static_cast<std::size_t>(Pos_ - Buffer_.data());
    std::size_t capacity = Buffer_.size() - Block;
    if (kept == capacity) {
        capacity *= 2;
        Buffer_.resize(capacity + Block);
    }
    char* data = Buffer_.data();
    std::memmove(data, data + offset, kept);
    char* fresh = data + kept;
    Pos_ = data;
    End_ = Block_ = Next_ = fresh;
    Mask_ = 0;

    long n = File_.Read(fresh, capacity - kept);
    if (n <= 0) {
        Exhausted_ = true;
        Failed_ = n < 0;
        return false;
    }
    if (char* stop =
            static_cast<char*>(std::memchr(fresh, EndOfInputByte, static_cast<std::size_t>(n)))) {
        n = stop - fresh;
        Exhausted_ = true;
    }
    End_ = fresh + n;
    return n > 0;
}

bool LineReader::ReadLineSlow(std::string_view& line) {
    while (Refill()) {
        const char* nl;
        if (NextLineFeed(nl)) {
            line = TakeLine(nl);
            return true;
        }
    }
    // The input has ended. Whatever follows the last line feed is one last
    // line; a CR there is data, since no line feed follows it.
    if (Pos_ == End_) return false;
    line = std::string_view(Pos_, static_cast<std::size_t>(End_ - Pos_));
    Pos_ = Next_ = End_;
    Mask_ = 0;
    return true;
}

bool LineWriter::Open(const std::string& path) {
    Failed_ = false;
    if (!File_.OpenForWriting(path)) return false;
    Buffer_.resize(BufferSize);
    Cur_ = Buffer_.data();
    Limit_ = Cur_ + Buffer_.size();
    return true;
}

bool LineWriter::WriteRaw(const char* data, std::size_t size) {
    if (Failed_) return false;
    if (!File_.WriteAll(data, size)) {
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
    if (Failed_ || !File_.IsOpen()) return false;
    if (!Flush()) return false;
    if (line.size() + 2 > Buffer_.size()) {
        static constexpr char CrLf[] = {'\r', '\n'};
        return WriteRaw(line.data(), line.size()) && WriteRaw(CrLf, 2);
    }
    return WriteLine(line);
}

bool LineWriter::WriteBytesSlow(const char* data, std::size_t size) {
    if (Failed_ || !File_.IsOpen()) return false;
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

bool LineWriter::Close() {
    if (!File_.IsOpen()) return !Failed_;
    bool ok = Flush();
    ok = File_.Close() && ok;
    if (!ok) Failed_ = true;
    Cur_ = Limit_ = nullptr;
    return !Failed_;
}

} // namespace tarvilo
