// A failed, empty or changing reading never replaces a good copy: what the
// pass writes is a copy of one whole drawing, read once through, or nothing.
#include "TestSupport.h"
#include "engine/CorrectionPass.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace tarvilo {
namespace {

using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

const std::string Older = "the last good copy\r\n";

// Files that are no ASCII drawing: the outcome, and whether a copy replaces
// the older one.
TEST(ReadingSafetyTest, OnlyAWholeDrawingReplacesTheOlderCopy) {
    const std::string binary = std::string("Drawing Binary DXF\r\n\x1a\0", 22) + "SECTION\0\x02";
    const struct {
        const char* Name;
        std::string Input;
        FixOutcome Outcome;
        bool Replaced;
    } cases[] = {
        {"a binary DXF", binary, FixOutcome::BinaryDxf, false},
        {"an empty file", "", FixOutcome::NoEntitiesSection, false},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         FixOutcome::NoEntitiesSection, false},
        {"a drawing cut off in its header", "  0\nSECTION\n  2\nHEADER\n",
         FixOutcome::NoEntitiesSection, false},
        // A header-only drawing is whole, and its copy is faithful.
        {"a drawing with no entities", "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n",
         FixOutcome::NoEntitiesSection, true},
        // The sentinel's line alone, with no byte 26 and 0 after it.
        {"a text that only mentions it", "Binary DXF\r\n  0\nEOF\n", FixOutcome::NoEntitiesSection,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDir dir;
        WriteFile(dir / "in.dxf", c.Input);
        WriteFile(dir / "in_fix.dxf", Older);
        FixReport report;
        const FixOutcome outcome =
            RunCorrectionPass(PassFile(dir / "in.dxf"), PassFile(dir / "in_fix.dxf"), {}, report);
        EXPECT_EQ(outcome, c.Outcome);
        EXPECT_EQ(CopyWritten(outcome, report), c.Replaced);
        EXPECT_EQ(ReadFile(dir / "in_fix.dxf") != Older, c.Replaced);
        EXPECT_EQ(test::FilesIn(dir.Path()), 2u); // nothing left behind
    }
}

// A drawing large enough to be read in several buffers, an arc meeting a
// line so that keeping joints has an end to keep.
std::string LargeDrawing() {
    std::string entities = "  0\nARC\n 10\n0\n 20\n0\n 40\n1\n 50\n0\n 51\n90\n"
                           "  0\nLINE\n 10\n1\n 20\n0\n 11\n5.12345\n 21\n0\n";
    for (int i = 10; entities.size() < 1024 * 1024; ++i) {
        const std::string y = std::to_string(i) + ".34567\n";
        entities += "  0\nLINE\n 10\n1.23456\n 20\n" + y + " 11\n3.45678\n 21\n" + y;
    }
    return test::Section(entities);
}

// Saves over the drawing in place, once, while the pass reads it again.
class SaveWhileRead final : public ShapeListener {
  public:
    explicit SaveWhileRead(std::string path) : Path_(std::move(path)) {}
    void Vertex(const EntityShape&, const VertexShape&) override {}
    void Entity(const EntityShape&) override {
        if (Saved_) return;
        Saved_ = true;
        std::fstream file(test::FilesystemPath(Path_),
                          std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(-200, std::ios::end);
        file.write("7", 1);
    }
    bool Satisfied() const override { return Saved_; }

  private:
    std::string Path_;
    bool Saved_ = false;
};

// Read twice through one open file, a drawing saved over in between gives
// no copy of either version: the older copy stays.
TEST(ReadingSafetyTest, ADrawingThatChangesBetweenItsTwoReadingsIsNoCopy) {
    ScratchDir dir;
    const std::string input = dir / "plan.dxf", output = dir / "plan_fix.dxf";
    const FixOptions options{.FixLines = true, .KeepJoints = true};
    WriteFile(input, LargeDrawing());
    FixReport report;
    ASSERT_EQ(RunCorrectionPass(input, output, options, report), FixOutcome::Completed);
    EXPECT_EQ(report.JointsKept, 1u);

    WriteFile(output, Older);
    SaveWhileRead save(input);
    EXPECT_EQ(RunCorrectionPass(input, output, options, report, &save), FixOutcome::InputChanged);
    EXPECT_EQ(ReadFile(output), Older);
    EXPECT_EQ(test::FilesIn(dir.Path()), 2u);
}

} // namespace
} // namespace tarvilo
