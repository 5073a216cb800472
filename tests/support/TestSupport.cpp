#include "TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvilo::test {

ScratchDir::ScratchDir(const std::string& parent) {
    std::string base = parent.empty() ? std::filesystem::temp_directory_path().string() : parent;
    std::string pattern = base + "/tarvilo-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch folder under " + base);
    Path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(Path_, ignored);
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::size_t FilesIn(const std::string& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string WithCrLf(std::string_view lfText) {
    std::string out;
    for (char c : lfText) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string WithoutCr(std::string_view crLfText) {
    std::string out;
    for (std::size_t i = 0; i < crLfText.size(); ++i)
        if (!(crLfText[i] == '\r' && i + 1 < crLfText.size() && crLfText[i + 1] == '\n'))
            out += crLfText[i];
    return out;
}

PassResult RunOn(std::string_view input, const FixOptions& options) {
    ScratchDir dir;
    WriteFile(dir / "in.dxf", input);
    FixOutcome outcome = RunCorrectionPass(dir / "in.dxf", dir / "in_fix.dxf", options);
    if (ReadFile(dir / "in.dxf") != input) throw std::runtime_error("the pass changed its input");
    return {outcome, ReadFile(dir / "in_fix.dxf")};
}

Pass RunPass(std::string_view input, const FixOptions& options, PassObserver* observer) {
    ScratchDir dir;
    WriteFile(dir / "in.dxf", input);
    Pass pass;
    pass.Outcome =
        observer
            ? RunCorrectionPass(dir / "in.dxf", dir / "out.dxf", options, pass.Report, observer)
            : RunCorrectionPass(dir / "in.dxf", dir / "out.dxf", options, pass.Report);
    if (std::filesystem::exists(dir / "out.dxf")) pass.Output = ReadFile(dir / "out.dxf");
    return pass;
}

std::string BareCodes(std::string_view text) {
    std::string out;
    bool code = true;
    for (std::size_t nl; (nl = text.find('\n')) != std::string_view::npos;
         text.remove_prefix(nl + 1), code = !code) {
        std::string_view line = text.substr(0, nl);
        if (code) line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        out.append(line);
        out += '\n';
    }
    return out;
}

FileSnapshot FileSnapshot::Take(const std::string& path) {
    FileSnapshot shot;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
    shot.Inode = st.st_ino;
    shot.Modified = st.st_mtim;
    shot.Bytes = ReadFile(path);
    return shot;
}

bool FileSnapshot::operator==(const FileSnapshot& other) const {
    return Bytes == other.Bytes && Inode == other.Inode &&
           Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec;
}

ProcessResult RunCli(const std::vector<std::string>& args, std::string_view standardInput) {
    ScratchDir streams;
    const std::string inPath = streams / "stdin";
    const std::string outPath = streams / "stdout";
    const std::string errPath = streams / "stderr";
    WriteFile(inPath, standardInput);

    std::vector<char*> argv;
    std::string program = TARVILO_CLI;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in = ::open(inPath.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) throw std::runtime_error("wait4 failed");
    }
    ProcessResult result;
    result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.Stdout = ReadFile(outPath);
    result.Stderr = ReadFile(errPath);
    result.PeakMemoryKiB = usage.ru_maxrss;
    return result;
}

unsigned long long FreeBytes(const std::string& path) {
    struct statvfs fs {};
    if (statvfs(path.c_str(), &fs) != 0) return 0;
    return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
}

} // namespace tarvilo::test
