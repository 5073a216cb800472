#include "engine/io/LineWriter.h"

#include <algorithm>

namespace tarvilo {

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

void LineWriter::OpenNowhere() {
    Failed_ = false;
    Nowhere_ = true;
    StartBuffer(0);
}

void LineWriter::StartBuffer(int buffer) {
    Current_ = buffer;
    Buffers_[buffer].resize(BufferSize);
    Room_.Cur = Buffers_[buffer].data();
    Room_.Limit = Room_.Cur + BufferSize;
}

void LineWriter::MarkFailed() {
    Failed_ = true;
    // No room left: every later write takes the slow path and is refused.
    Room_.Limit = Room_.Cur = Buffers_[Current_].data();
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
    std::size_t size = static_cast<std::size_t>(Room_.Cur - data);
    if (Nowhere_) {
        Room_.Cur = data;
        return true;
    }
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
    if (Failed_ || !IsOpen()) return false;
    while (size > 0) {
        if (Room_.Cur == Room_.Limit && !Flush()) return false;
        std::size_t n = std::min(size, static_cast<std::size_t>(Room_.Limit - Room_.Cur));
        Room_.Put(data, n);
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
    if (Room_.Has(2 * text.size() + 2)) {
        for (char c : text) {
            if (c == '\n') *Room_.Cur++ = '\r';
            *Room_.Cur++ = c;
        }
        if (!text.empty() && text.back() != '\n') Room_.PutCrLf();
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
        ok = Output_.File().WriteAll(data, static_cast<std::size_t>(Room_.Cur - data));
    }
    Behind_.Stop();
    ok = ok && Output_.Commit();
    if (!ok) {
        Failed_ = true;
        Output_.Discard();
    }
    Room_ = OutputRoom();
    return ok;
}

void LineWriter::Discard() {
    Behind_.Stop();
    WritePosted_ = false;
    Output_.Discard();
    Room_ = OutputRoom();
}

} // namespace tarvilo
