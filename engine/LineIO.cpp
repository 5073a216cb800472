#include "engine/LineIO.h"

#include <algorithm>

namespace tarvilo {

namespace {
constexpr char EndOfInputByte = 26; // Ctrl-Z: old DOS tools end text files with it
} // namespace

bool LineReader::Open(const std::string& path) {
    Buffer_.resize(BufferSize);
    Pos_ = End_ = Buffer_.data();
    Exhausted_ = Failed_ = false;
    if (File_.OpenForReading(path)) return true;
    Exhausted_ = true;
    return false;
}

// Moves the unread tail to the front and reads more behind it. A line longer
// than the buffer grows the buffer: memory follows the longest line, never
// the size of the file.
bool LineReader::Refill() {
    if (Exhausted_) return false;
    std::size_t kept = static_cast<std::size_t>(End_ - Pos_);
    if (kept == Buffer_.size()) {
        std::size_t offset = static_cast<std::size_t>(Pos_ - Buffer_.data());
        Buffer_.resize(Buffer_.size() * 2);
        Pos_ = Buffer_.data() + offset;
        End_ = Pos_ + kept;
    }
    if (Pos_ != Buffer_.data()) {
        std::memmove(Buffer_.data(), Pos_, kept);
        Pos_ = Buffer_.data();
        End_ = Pos_ + kept;
    }
    long n = File_.Read(Buffer_.data() + kept, Buffer_.size() - kept);
    if (n <= 0) {
        Exhausted_ = true;
        Failed_ = n < 0;
        return false;
    }
    char* fresh = Buffer_.data() + kept;
    if (char* stop =
            static_cast<char*>(std::memchr(fresh, EndOfInputByte, static_cast<std::size_t>(n)))) {
        n = stop - fresh;
        Exhausted_ = true;
    }
    End_ = fresh + n;
    return n > 0;
}

bool LineReader::ReadLineSlow(std::string_view& line) {
    for (;;) {
        std::size_t scanned = static_cast<std::size_t>(End_ - Pos_);
        if (!Refill()) break;
        const char* from = Pos_ + scanned;
        if (std::memchr(from, '\n', static_cast<std::size_t>(End_ - from)) != nullptr)
            return ReadLine(line);
    }
    // The input has ended. Whatever follows the last line feed is one last
    // line; a CR there is data, since no line feed follows it.
    if (Pos_ == End_) return false;
    line = std::string_view(Pos_, static_cast<std::size_t>(End_ - Pos_));
    Pos_ = End_;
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

bool LineWriter::WriteText(std::string_view text) {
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
