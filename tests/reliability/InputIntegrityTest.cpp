// The user's drawing is never changed: not by any outcome of a pass, and not
// when the output path turns out to reach the input file itself.
#include "TestSupport.h"
#include "common/Exception.h"
#include "engine/CorrectionPass.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace tarvilo::test {
namespace {

namespace fs = std::filesystem;

// A closed LWPOLYLINE followed by a LINE. Rounded to three decimals, 1.23456 would become 1.235,
// so a pass that wrote over its input would change the bytes.
const std::string Drawing =
    Section("  0\nLWPOLYLINE\n 90\n        1\n 70\n     1\n 10\n1.25\n 20\n2.5\n"
            "  0\nLINE\n 10\n1.23456\n 20\n2.5\n 11\n3.0\n 21\n4.0\n");

TEST(InputIntegrity, NoOutcomeTouchesTheInput) {
    struct Case {
        const char* Name;
        std::string Drawing;
        FixOutcome Expected; // ignored when a conversion error is expected
        bool ConversionError;
    };
    // In the first row Drawing is the constant above; the member of the same name is in scope only
    // inside Case.
    const Case cases[] = {
        {"completed", Drawing, FixOutcome::Completed, false},
        {"no entity section", HeaderSection("") + "  0\nEOF\n", FixOutcome::NoEntitiesSection,
         false},
        {"ends inside an entity", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1.5\n",
         FixOutcome::UnexpectedEnd, false},
        {"a value that is not a number", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1.2.3\n",
         FixOutcome::Completed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for each case, so no output of an earlier pass is there when the next one
        // starts.
        ScratchDir dir;
        WriteFile(dir / "a.dxf", c.Drawing);
        const FileSnapshot before = FileSnapshot::Take(dir / "a.dxf");
        // The value 1.2.3 ends the pass by an exception, so there is no outcome to compare.
        if (c.ConversionError) {
            EXPECT_THROW(
                RunCorrectionPass(dir / "a.dxf", dir / "a_fix.dxf", FixOptions{.FixLines = true}),
                EConvertError);
        } else {
            EXPECT_EQ(
                RunCorrectionPass(dir / "a.dxf", dir / "a_fix.dxf", FixOptions{.FixLines = true}),
                c.Expected);
        }
        // Reached after a throwing pass too, because EXPECT_THROW catches the exception.
        EXPECT_TRUE(FileSnapshot::Take(dir / "a.dxf") == before);
    }
}

// Only the first case gives two equal path strings. The others reach the same file under another
// name, so comparing the text of the paths would not refuse them.
TEST(InputIntegrity, AnOutputPathThatReachesTheInputIsRefused) {
    struct Case {
        const char* Name;
        // Makes, inside the folder, a path that reaches "a.dxf" and returns it.
        std::function<std::string(const ScratchDir&)> MakeOutput;
    };
    const Case cases[] = {
        {"the same path", [](const ScratchDir& d) { return d / "a.dxf"; }},
        {"a symbolic link",
         [](const ScratchDir& d) {
             fs::create_symlink(d / "a.dxf", d / "a_fix.dxf");
             return d / "a_fix.dxf";
         }},
        {"a relative symbolic link",
         [](const ScratchDir& d) {
             // A relative target is resolved from the folder holding the link, not from the
             // working directory.
             fs::create_symlink("a.dxf", d / "a_fix.dxf");
             return d / "a_fix.dxf";
         }},
        {"a chain of symbolic links",
         [](const ScratchDir& d) {
             fs::create_symlink(d / "a.dxf", d / "b.dxf");
             fs::create_symlink(d / "b.dxf", d / "a_fix.dxf");
             return d / "a_fix.dxf";
         }},
        {"a hard link",
         [](const ScratchDir& d) {
             // Here there is no link to follow: both names are equal entries for one inode, so
             // even fully resolved paths differ.
             fs::create_hard_link(d / "a.dxf", d / "a_fix.dxf");
             return d / "a_fix.dxf";
         }},
        {"the input's name inside a linked folder",
         [](const ScratchDir& d) {
             // The link leads back to its own folder. The last part of the path is an ordinary
             // file name; only the folder before it is a link.
             fs::create_directory_symlink(d.Path(), d / "mirror");
             return d / "mirror/a.dxf";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDir dir;
        WriteFile(dir / "a.dxf", Drawing);
        // Runs after the input is written, since a hard link needs an existing file, and before
        // the snapshot, since adding one changes the input's link count.
        const std::string output = c.MakeOutput(dir);
        const FileSnapshot before = FileSnapshot::Take(dir / "a.dxf");

        EXPECT_EQ(RunCorrectionPass(dir / "a.dxf", output, FixOptions{.FixLines = true}),
                  FixOutcome::OutputOpenFailed);
        EXPECT_TRUE(FileSnapshot::Take(dir / "a.dxf") == before);
    }
}

TEST(InputIntegrity, TheToolRefusesAnOutputNameLinkedToItsInput) {
    ScratchDir dir;
    WriteFile(dir / "plan.dxf", Drawing);
    // The run below has no -o, so the link must bear the name the tool derives itself: plan.dxf
    // gives plan_fix.dxf.
    fs::create_symlink(dir / "plan.dxf", dir / "plan_fix.dxf");
    const FileSnapshot before = FileSnapshot::Take(dir / "plan.dxf");

    const ProcessResult run = RunCli({"--lines", "3", dir / "plan.dxf"});
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Stderr, dir / "plan.dxf" + ": not corrected: its output " + dir / "plan_fix.dxf" +
                              " is the input " + dir / "plan.dxf" + "\n");
    EXPECT_TRUE(FileSnapshot::Take(dir / "plan.dxf") == before);
    // Renaming a finished copy over the link would leave the input intact and pass the snapshot
    // check, so the link is checked separately.
    EXPECT_TRUE(fs::is_symlink(dir / "plan_fix.dxf")) << "the link itself was replaced";
}

} // namespace
} // namespace tarvilo::test
