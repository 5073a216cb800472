// A disk that fills up while the corrected copy is written. Whichever write
// hits the full disk (in the header copy, inside an entity, or the last
// flush when the output is closed) the pass must report it and must never
// report a finished copy. The disk is real: a 64 KiB tmpfs mounted here.
#include "TestSupport.h"
#include "engine/CorrectionPass.h"
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvilo::test {
namespace {

constexpr std::size_t DiskSize = 64 * 1024;

// A HEADER section padded with comment groups to at least `bytes`.
std::string Header(std::size_t bytes) {
    std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n";
    for (int k = 0; text.size() < bytes; ++k)
        text += "999\npadding line " + std::to_string(k) + " of a long header\n";
    return text + "  0\nENDSEC\n";
}

// One LWPOLYLINE with `vertices` vertices whose values all need rounding.
std::string LongPolyline(int vertices) {
    std::string text =
        "  0\nLWPOLYLINE\n  8\n0\n 90\n" + std::to_string(vertices) + "\n 70\n     0\n";
    for (int k = 0; k < vertices; ++k)
        text += " 10\n" + std::to_string(k) + ".12345\n 20\n-" + std::to_string(k) + ".6789\n";
    return text;
}

// A LWPOLYLINE whose head, everything before its " 70" line, is long.
std::string PolylineWithLongHead(int groups) {
    std::string text = "  0\nLWPOLYLINE\n  8\n0\n";
    for (int k = 0; k < groups; ++k)
        text += "1000\nextended data before the flag " + std::to_string(k) + "\n";
    return text + " 70\n     0\n 10\n1.5\n 20\n2.5\n";
}

std::string ManyLines(int count) {
    std::string text;
    for (int k = 0; k < count; ++k)
        text += "  0\nLINE\n  8\n0\n 10\n" + std::to_string(k) +
                ".4444\n 20\n0.5\n 30\n0.0\n 11\n1.0005\n 21\n2.675\n 31\n0.0\n";
    return text;
}

struct Case {
    const char* Where;
    std::string Drawing;
    FixOptions Options;
};

class DiskFull : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "a full disk is simulated by mounting a small tmpfs, which needs root";
        Disk_ = Scratch_ / "disk";
        ASSERT_EQ(::mkdir(Disk_.c_str(), 0755), 0);
        if (::mount("tmpfs", Disk_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
        Mounted_ = true;
    }
    void TearDown() override {
        if (Mounted_) ::umount2(Disk_.c_str(), MNT_DETACH);
    }

    ScratchDir Scratch_;
    std::string Disk_;
    bool Mounted_ = false;
};

TEST_F(DiskFull, EveryFailedWriteIsReportedAndNothingPassesForAFinishedCopy) {
    // The writer flushes every 256 KiB and at closing, so each drawing is
    // sized to make the first write that cannot fit fall where its name says.
    const Case cases[] = {
        {"header copy, in a drawing without entities", Header(1 << 20) + "  0\nEOF\n",
         FixOptions{.FixPolylines = true, .FixLines = true}},
        {"header copy, before the entity section", Section(ManyLines(3), Header(1 << 20)),
         FixOptions{.FixPolylines = true, .FixLines = true}},
        {"a LWPOLYLINE being rounded", Section(LongPolyline(60000), Header(1000)),
         FixOptions{.FixPolylines = true, .FixLines = false}},
        {"a LWPOLYLINE copied unchanged", Section(LongPolyline(60000), Header(1000)),
         FixOptions{.FixPolylines = false, .FixLines = false}},
        {"the head of a LWPOLYLINE", Section(PolylineWithLongHead(20000), Header(1000)),
         FixOptions{.FixPolylines = true, .FixLines = false}},
        {"LINE entities being rounded", Section(ManyLines(20000), Header(1000)),
         FixOptions{.FixPolylines = false, .FixLines = true}},
        {"the flush at closing", Section(ManyLines(5), Header(100 * 1024)),
         FixOptions{.FixPolylines = true, .FixLines = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Where);
        const std::string input = Scratch_ / "drawing.dxf";
        const std::string reference = Scratch_ / "reference_fix.dxf";
        const std::string output = Disk_ + "/drawing_fix.dxf";
        WriteFile(input, c.Drawing);

        // On a disk with room the same pass succeeds and writes more than the
        // small disk holds: that is what makes the small disk overflow.
        const FixOutcome roomy = RunCorrectionPass(input, reference, c.Options);
        ASSERT_TRUE(roomy == FixOutcome::Completed || roomy == FixOutcome::NoEntitiesSection);
        const std::string full = ReadFile(reference);
        ASSERT_GT(full.size(), DiskSize);

        const FileSnapshot before = FileSnapshot::Take(input);
        WriteFile(output, "older copy");
        const FixOutcome outcome = RunCorrectionPass(input, output, c.Options);
        EXPECT_EQ(outcome, FixOutcome::OutputWriteFailed);
        EXPECT_EQ(StatusText(outcome), "Ошибка записи в файл DXF");
        EXPECT_TRUE(FileSnapshot::Take(input) == before) << "the input changed";

        // The older copy is whole, and no partial one is left on the disk.
        EXPECT_EQ(ReadFile(output), "older copy");
        EXPECT_EQ(FilesIn(Disk_), 1u);
        ASSERT_EQ(::unlink(output.c_str()), 0);
    }
}

// /dev/full fails every write with ENOSPC and needs no root: even a copy so
// small that it is written only when the output is closed is reported.
TEST(FullDevice, AFailedFinalFlushIsReported) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full here";
    ScratchDir dir;
    WriteFile(dir / "a.dxf", Section(ManyLines(1)));
    const FileSnapshot before = FileSnapshot::Take(dir / "a.dxf");
    EXPECT_EQ(RunCorrectionPass(dir / "a.dxf", "/dev/full", FixOptions{.FixLines = true}),
              FixOutcome::OutputWriteFailed);
    EXPECT_TRUE(FileSnapshot::Take(dir / "a.dxf") == before) << "the input changed";
}

TEST_F(DiskFull, TheCommandLineToolReportsItAndFails) {
    const std::string input = Scratch_ / "drawing.dxf";
    WriteFile(input, Section(ManyLines(5), Header(100 * 1024)));
    const FileSnapshot before = FileSnapshot::Take(input);

    const ProcessResult run = RunCli({"--lines", "3", "-o", Disk_ + "/out.dxf", input});
    EXPECT_EQ(run.ExitStatus, 1);
    // The status, then the file that failed and the system's reason.
    EXPECT_EQ(run.Stderr, input + ": Ошибка записи в файл DXF\n" + input + ": File: " + Disk_ +
                              "/out.dxf\n" + input + ": Reason: the disk is full\n");
    EXPECT_EQ(run.Stdout.find("Завершено успешно"), std::string::npos);
    EXPECT_TRUE(FileSnapshot::Take(input) == before) << "the input changed";
}

} // namespace
} // namespace tarvilo::test
