// A copy that reaches the output's name must already be on the disk: a
// rename can be written before the data of the file it names, and a power
// cut in between leaves an empty or partial file under that name. This
// program stands between the engine and the system's fdatasync, fsync and
// rename to see their order, and to make a sync fail.
#include "TestSupport.h"
#include "engine/CorrectionPass.h"
#include "words/Report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::mutex Guard;
std::vector<std::string> Calls; // "fdatasync PATH", "rename FROM TO", ...
bool FailSync = false;
bool FailChangingOwner = false; // fchown and fchmod

std::string PathOf(int fd) {
    char path[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "?";
}

template <class F> F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int Synced(const char* call, int fd, int (*real)(int)) {
    {
        std::lock_guard lock(Guard);
        Calls.push_back(std::string(call) + " " + PathOf(fd));
        if (FailSync) {
            errno = EIO;
            return -1;
        }
    }
    return real(fd);
}

} // namespace

extern "C" int fdatasync(int fd) {
    static const auto real = Real<int (*)(int)>("fdatasync");
    return Synced("fdatasync", fd, real);
}

extern "C" int fsync(int fd) {
    static const auto real = Real<int (*)(int)>("fsync");
    return Synced("fsync", fd, real);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    {
        std::lock_guard lock(Guard);
        Calls.push_back(std::string("rename ") + from + " " + to);
    }
    return real(from, to);
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) {
    static const auto real = Real<int (*)(int, uid_t, gid_t)>("fchown");
    if (FailChangingOwner) {
        errno = EPERM;
        return -1;
    }
    return real(fd, owner, group);
}

extern "C" int fchmod(int fd, mode_t mode) {
    static const auto real = Real<int (*)(int, mode_t)>("fchmod");
    if (FailChangingOwner) {
        errno = EPERM;
        return -1;
    }
    return real(fd, mode);
}

namespace tarvilo::test {
namespace {

const std::string Drawing = Section("  0\nLINE\n 10\n1.23456\n");

TEST(SyncTest, TheCopyIsOnTheDiskBeforeItTakesTheName) {
    ScratchDir dir;
    const std::string folder = std::filesystem::canonical(dir.Path()).string();
    WriteFile(dir / "plan.dxf", Drawing);
    Calls.clear();
    ASSERT_EQ(RunCorrectionPass(folder + "/plan.dxf", folder + "/plan_fix.dxf", {}),
              FixOutcome::Completed);
    const std::vector<std::string> calls = Calls;
    ASSERT_EQ(calls.size(), 3u) << testing::PrintToString(calls);
    // The new file's data, its move to the output's name, then the folder
    // that holds the move.
    EXPECT_TRUE(calls[0].starts_with("fdatasync " + folder + "/plan_fix.dxf.tarvilo-tmp."))
        << calls[0];
    EXPECT_EQ(calls[1], "rename " + calls[0].substr(std::string("fdatasync ").size()) + " " +
                            folder + "/plan_fix.dxf");
    EXPECT_EQ(calls[2], "fsync " + folder);
}

// A sync that fails is a write that failed: the older output stays, and the
// new file goes.
TEST(SyncTest, ASyncThatFailsLeavesTheOlderOutput) {
    ScratchDir dir;
    WriteFile(dir / "plan.dxf", Drawing);
    WriteFile(dir / "plan_fix.dxf", "older copy");
    FailSync = true;
    const FixOutcome outcome = RunCorrectionPass(dir / "plan.dxf", dir / "plan_fix.dxf", {});
    FailSync = false;
    EXPECT_EQ(outcome, FixOutcome::OutputWriteFailed);
    EXPECT_EQ(ReadFile(dir / "plan_fix.dxf"), "older copy");
    EXPECT_EQ(FilesIn(dir.Path()), 2u);
}

// A copy that cannot take over the older output's owner and mode is still
// the copy, but the report says so: the user set them for a reason.
TEST(SyncTest, PermissionsTheCopyCouldNotKeepAreReported) {
    ScratchDir dir;
    WriteFile(dir / "plan.dxf", Drawing);
    for (const bool fail : {false, true}) {
        WriteFile(dir / "plan_fix.dxf", "older copy");
        FailChangingOwner = fail;
        FixReport report;
        const FixOutcome outcome = RunCorrectionPass(PassFile(dir / "plan.dxf"),
                                                     PassFile(dir / "plan_fix.dxf"), {}, report);
        FailChangingOwner = false;
        EXPECT_EQ(outcome, FixOutcome::Completed);
        EXPECT_EQ(report.PermissionsLost, fail);
        EXPECT_EQ(words::PermissionsWarning(report, words::Language::English).empty(), !fail);
    }
}

} // namespace
} // namespace tarvilo::test
