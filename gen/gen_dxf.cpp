// Writes a synthetic ASCII DXF drawing of about the requested size.
//
//   gen_dxf [--lf] [--bare-codes] [--r12] [--blocks] [--seed N] [-o FILE|-] SIZE
//
// SIZE is a byte count with an optional suffix: k, M, G (powers of 1000) or
// Ki, Mi, Gi (powers of 1024). Without -o, or with "-o -", the drawing goes
// to standard output, so a test can stream a drawing larger than the disk
// it would otherwise need twice.
#include "DxfGenerator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// Turns the command line into DrawingOptions, opens the destination and runs a DrawingGenerator
// that writes through an FdSink. The whole command line is parsed before the output is opened, so
// a bad argument never truncates an existing file. The sink keeps the errno of a failed write,
// which main reads once Run returns false. The exit status is 2 from Usage, 1 when opening,
// writing or closing fails, and 0 otherwise.
class FdSink final : public tarvilo::gen::ByteSink {
  public:
    explicit FdSink(int fd) : Fd_(fd) {}
    bool Write(const char* data, std::size_t size) override {
        while (size > 0) {
            // A pipe or a full disk may take fewer bytes than asked, so the loop goes on from the
            // first byte not yet written.
            const ssize_t n = ::write(Fd_, data, size);
            if (n < 0) {
                // A signal came before any byte was taken: the same bytes are tried again.
                if (errno == EINTR) continue;
                // Saved at once, as later library calls may overwrite errno.
                Error_ = errno;
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    int Error() const { return Error_; }

  private:
    // Borrowed: the sink never closes it, main does.
    int Fd_;
    int Error_ = 0;
};

// Digits, then a case-sensitive suffix that must match to the end: "10Ki" gives 10240, "10m" is
// refused. `bytes` is set only on success.
bool ParseSize(std::string_view text, std::uint64_t& bytes) {
    std::uint64_t value = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Leaves room for any next digit, so the line below cannot wrap.
        if (value > (UINT64_MAX - 9) / 10) return false;
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    if (i == 0) return false;
    const std::string_view suffix = text.substr(i);
    std::uint64_t unit = 1;
    if (suffix.empty() || suffix == "B") {
        unit = 1;
    } else if (suffix == "k" || suffix == "K" || suffix == "kB") {
        unit = 1000ULL;
    } else if (suffix == "M" || suffix == "MB") {
        unit = 1000ULL * 1000;
    } else if (suffix == "G" || suffix == "GB") {
        unit = 1000ULL * 1000 * 1000;
    } else if (suffix == "Ki" || suffix == "KiB") {
        unit = 1ULL << 10;
    } else if (suffix == "Mi" || suffix == "MiB") {
        unit = 1ULL << 20;
    } else if (suffix == "Gi" || suffix == "GiB") {
        unit = 1ULL << 30;
    } else {
        return false;
    }
    // Tested by division, since the product itself could wrap: with Gi the largest value let
    // through is 17179869183.
    if (value > UINT64_MAX / unit) return false;
    bytes = value * unit;
    return true;
}

// Returns the exit status, so main can return the call directly; a null `why` prints the usage
// alone.
int Usage(const char* why) {
    if (why != nullptr) std::fprintf(stderr, "gen_dxf: %s\n", why);
    std::fprintf(stderr,
                 "usage: gen_dxf [--lf] [--bare-codes] [--r12] [--blocks] [--seed N] [-o FILE|-] "
                 "SIZE\n"
                 "  SIZE: bytes, optional suffix k M G (x1000) or Ki Mi Gi (x1024)\n"
                 "  --lf: LF line ends instead of CR LF\n"
                 "  --bare-codes: group codes without their blanks (\"0\", \"10\")\n"
                 "  --r12: polylines as POLYLINE, VERTEX and SEQEND instead of LWPOLYLINE\n"
                 "  --blocks: most of the drawing in block definitions, placed by INSERTs\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    tarvilo::gen::DrawingOptions options;
    std::string output = "-";
    bool haveSize = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--lf") {
            options.CrLf = false;
        } else if (arg == "--crlf") {
            options.CrLf = true;
        } else if (arg == "--bare-codes") {
            options.BareCodes = true;
        } else if (arg == "--r12") {
            options.R12Polylines = true;
        } else if (arg == "--blocks") {
            options.Blocks = true;
        } else if (arg == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            // strtoull reports overflow through errno but does not clear it on success.
            errno = 0;
            // Base 0 follows the prefix: "0x10" is 16, "010" is 8.
            options.Seed = std::strtoull(argv[++i], &end, 0);
            // `i` is already at the seed's text here; no digits at all, or anything after them, is
            // refused.
            if (errno != 0 || end == argv[i] || *end != '\0') return Usage("bad seed");
        } else if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            return Usage(nullptr);
        } else if (!haveSize && !arg.empty() && arg[0] != '-') {
            if (!ParseSize(arg, options.TargetBytes)) return Usage("bad size");
            haveSize = true;
        } else {
            // A second size, an empty argument, and a --seed or -o with no value after it end here
            // too.
            return Usage("unexpected argument");
        }
    }
    if (!haveSize) return Usage("no size given");

    int fd = STDOUT_FILENO;
    if (output != "-") {
        fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::fprintf(stderr, "gen_dxf: %s: %s\n", output.c_str(), std::strerror(errno));
            return 1;
        }
    }
    FdSink sink(fd);
    tarvilo::gen::DrawingGenerator generator(options, sink);
    const bool ok = generator.Run();
    if (!ok) {
        // What was written before the failure stays in the output file.
        std::fprintf(stderr, "gen_dxf: write failed: %s\n", std::strerror(sink.Error()));
        return 1;
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (fd != STDOUT_FILENO && ::close(fd) != 0) {
        std::fprintf(stderr, "gen_dxf: %s: %s\n", output.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}
