// The parts of the test support that talk to a POSIX system.
#include "TestSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvilo::test {

// The six X's at the end of the pattern are what mkdtemp replaces, in place, so the pattern has to
// be a writable string. Path_ is set only once the folder exists; when this throws, the destructor
// does not run.
ScratchDir::ScratchDir(const std::string& parent) {
    std::string base = parent.empty() ? std::filesystem::temp_directory_path().string() : parent;
    std::string pattern = base + "/tarvilo-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch folder under " + base);
    Path_ = pattern;
}

// Inode and time are taken besides the bytes because a rewrite with the same content changes the
// time, and a replacement by rename changes the inode.
FileSnapshot FileSnapshot::Take(const std::string& path) {
    FileSnapshot shot;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
    shot.Inode = st.st_ino;
    shot.Modified = st.st_mtim;
    shot.Bytes = ReadFile(path);
    return shot;
}

// The three streams are files, not pipes, so a tool that writes a lot cannot block on a full pipe
// while the parent waits for it to end.
ProcessResult RunCli(const std::vector<std::string>& args, std::string_view standardInput) {
    ScratchDir streams;
    const std::string inPath = streams / "stdin";
    const std::string outPath = streams / "stdout";
    const std::string errPath = streams / "stderr";
    WriteFile(inPath, standardInput);

    // These pointers lead into `program` and `copies`, so both must stay alive and unchanged until
    // execv.
    std::vector<char*> argv;
    std::string program = TARVILO_CLI;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // The child leaves by _exit alone, which runs no destructors, so the scratch folder stays for
    // the parent. Status 127 means the tool was not started.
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
    // Unlike waitpid, wait4 also gives the usage of this one child. A wait interrupted by a signal
    // is taken up again.
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) throw std::runtime_error("wait4 failed");
    }
    ProcessResult result;
    // A tool ended by signal 11 gives 139.
    result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.Stdout = ReadFile(outPath);
    result.Stderr = ReadFile(errPath);
    result.PeakMemoryKiB = usage.ru_maxrss;
    return result;
}

unsigned long long FreeBytes(const std::string& path) {
    struct statvfs fs {};
    if (statvfs(path.c_str(), &fs) != 0) return 0;
    // Widened before the product, which may not fit a narrower type.
    return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
}

} // namespace tarvilo::test
