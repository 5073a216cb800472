// A read that fails once the input is open must be reported, never taken for
// the end of the drawing (which would pass a cut copy off as complete). The
// failures here come from the kernel itself, no mock stands in for the file:
//  - /proc/self/mem opens like a file, but its first page is never mapped,
//    so the very first read fails with EIO;
//  - a terminal fails the reads of a process that ignores SIGTTIN once its
//    process group is no longer in the foreground, so a reader that has
//    already taken part of the drawing sees EIO in the middle of it.
#include "TestSupport.h"
#include "engine/CorrectionPass.h"
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace tarvilo::test {
namespace {

TEST(ReadFailure, AFailingFirstReadIsReported) {
    ScratchDir dir;
    const FixOutcome outcome = RunCorrectionPass("/proc/self/mem", dir / "out.dxf", FixOptions{});
    EXPECT_EQ(outcome, FixOutcome::InputReadFailed);
    EXPECT_EQ(StatusText(outcome), "Ошибка чтения файла DXF");
}

// Waits up to `ms` for one byte on `fd`; 0 when none came.
char AwaitByte(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    if (poll(&p, 1, ms) == 1 && read(fd, &c, 1) == 1) return c;
    return 0;
}

// Child processes of the test: the reader runs the pass in a session of its
// own whose controlling terminal is the pseudo-terminal; its helper shares
// the session and, when told, takes the terminal's foreground away from it.
[[noreturn]] void RunReader(const std::string& terminal, const std::string& output, int ready,
                            int toHelper, int fromHelper) {
    if (setsid() < 0) _exit(100);
    const int tty = open(terminal.c_str(), O_RDWR); // becomes the controlling terminal
    if (tty < 0) _exit(101);
    termios mode{};
    tcgetattr(tty, &mode);
    cfmakeraw(&mode); // the drawing's bytes pass as they are
    if (tcsetattr(tty, TCSANOW, &mode) != 0) _exit(102);
    signal(SIGTTIN, SIG_IGN); // a background read then fails with EIO instead of stopping
    signal(SIGTTOU, SIG_IGN);

    const pid_t helper = fork();
    if (helper == 0) {
        setpgid(0, 0);
        if (AwaitByte(toHelper, 20000) == 0) _exit(0);
        // Once the reader has taken every byte sent so far it waits in its
        // next read; only then is the foreground taken from it.
        int pending = 1;
        for (int k = 0; k < 10000 && pending != 0; ++k) {
            if (ioctl(tty, FIONREAD, &pending) != 0) break;
            if (pending != 0) usleep(1000);
        }
        usleep(200 * 1000);
        const char answer = pending == 0 && tcsetpgrp(tty, getpgrp()) == 0 ? 'y' : 'n';
        if (write(fromHelper, &answer, 1) != 1) _exit(1);
        AwaitByte(toHelper, 20000); // keep the foreground group alive until the test ends
        _exit(0);
    }
    if (helper < 0) _exit(103);
    if (write(ready, "r", 1) != 1) _exit(104);
    const FixOutcome outcome = RunCorrectionPass(terminal, output, FixOptions{});
    _exit(static_cast<int>(outcome));
}

TEST(ReadFailure, AReadThatFailsMidFileIsReported) {
    ScratchDir dir;
    const std::string output = dir / "out.dxf";
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) GTEST_SKIP() << "no pseudo-terminal can be opened here";
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);

    int ready[2], toHelper[2], fromHelper[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(toHelper), 0);
    ASSERT_EQ(pipe(fromHelper), 0);
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) RunReader(terminal, output, ready[1], toHelper[0], fromHelper[1]);
    close(ready[1]);
    close(toHelper[0]);
    close(fromHelper[1]);

    // The first part has neither "ENTITIES" nor "EOF", so the pass is still in
    // its header copy, waiting for more, when the terminal fails it.
    const std::string first = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n";
    const std::string second = "  9\n$INSBASE\n";
    bool switched = false;
    if (AwaitByte(ready[0], 20000) == 'r' &&
        write(master, first.data(), first.size()) == static_cast<ssize_t>(first.size()) &&
        write(toHelper[1], "g", 1) == 1 && AwaitByte(fromHelper[0], 20000) == 'y') {
        switched = true;
        // Wakes the waiting read; the read after it is the one that fails.
        EXPECT_EQ(write(master, second.data(), second.size()), static_cast<ssize_t>(second.size()));
    }

    // Whatever happened, closing the terminal and the pipe ends both children.
    int status = 0;
    for (int k = 0; k < 200 && waitpid(reader, &status, WNOHANG) == 0; ++k)
        usleep(50 * 1000);
    close(master);
    close(toHelper[1]);
    waitpid(reader, &status, 0);
    close(ready[0]);
    close(fromHelper[0]);

    ASSERT_TRUE(switched) << "the terminal could not be set up to fail the reader";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(FixOutcome::InputReadFailed));
    // A copy of half a drawing never takes the output's name.
    EXPECT_EQ(FilesIn(dir.Path()), 0u);
}

} // namespace
} // namespace tarvilo::test
