// tarvilo-cli --preview, as a user runs it.
#include "SvgReader.h"
#include "TestSupport.h"
#include "preview/Budget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarvilo {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;
using test::ReadFile;
using test::ReadSvg;
using test::RunCli;
using test::ScratchDir;
using test::WriteFile;

// One closed polyline to remove, one whose vertex moves by 0.00456, and a
// line that is not rounded.
const std::string Drawing = test::MarkedSection(
    "  0\nLWPOLYLINE\n 70\n     1\n 10\n1.0\n 20\n0.0\n 42\n1.0\n 10\n-1.0\n 20\n0.0\n"
    " 42\n1.0\n  0\nLWPOLYLINE\n 70\n     0\n"
    " 10\n1.23456\n  0\nLINE\n 10\n1.23456\n");

TEST(PreviewCliTest, OnePictureForOneInputAndOneAnInputInAFolder) {
    ScratchDir dir;
    WriteFile(dir / "plan.dxf", Drawing);
    ProcessResult run = RunCli({"--preview", dir / "plan.svg", dir / "plan.dxf"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
    EXPECT_NE(run.Stdout.find(dir / "plan.dxf" + ": preview " + dir / "plan.svg" +
                              ": 2 kept, 1 removed, 1 vertex moved\n"),
              std::string::npos)
        << run.Stdout;
    test::SvgFacts svg = ReadSvg(ReadFile(dir / "plan.svg"));
    EXPECT_EQ(svg.Error, "");
    EXPECT_EQ(svg.Kept, 2u);
    EXPECT_EQ(svg.Removed, 1u);
    EXPECT_EQ(svg.Rings, 1u);

    fs::create_directory(dir / "pictures");
    fs::create_directory(dir / "other");
    WriteFile(dir / "other/detail.dxf", Drawing);
    run = RunCli({"--report", "json", "--preview", dir / "pictures", dir / "plan.dxf",
                  dir / "other/detail.dxf"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
    for (const char* name : {"plan_fix.svg", "detail_fix.svg"}) {
        const std::string path = dir / "pictures/" + name;
        EXPECT_EQ(ReadSvg(ReadFile(path)).Error, "") << path;
        EXPECT_NE(run.Stdout.find(",\"preview\":{\"path\":\"" + path +
                                  "\",\"kept\":2,\"removed\":1,\"moved\":1,\"complete\":true}}"),
                  std::string::npos)
            << run.Stdout;
    }
    EXPECT_EQ(test::FilesIn(dir / "pictures"), 2u);
}

TEST(PreviewCliTest, APictureNeverTakesAnotherFilesPlace) {
    ScratchDir dir;
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    WriteFile(dir / "a/plan.dxf", Drawing);
    WriteFile(dir / "b/plan.dxf", Drawing);
    WriteFile(dir / "bad.dxf", "ENTITIES\n  0\nLWPOLYLINE\n 70\n     0\n 10\n1.2.3\n  0\n");
    WriteFile(dir / "bad.svg", "older picture");

    // Several inputs need a folder.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--preview", dir / "one.svg", dir / "a/plan.dxf",
                                   dir / "b/plan.dxf"},
          {"--preview", "-", dir / "a/plan.dxf"},
          {dir / "a/plan.dxf", "--preview"}}) {
        ProcessResult run = RunCli(arguments);
        EXPECT_EQ(run.ExitStatus, 2) << arguments[1];
        EXPECT_NE(run.Stderr.find("--preview"), std::string::npos) << run.Stderr;
    }

    // Two inputs of one name: the second would overwrite the first's picture.
    ProcessResult run =
        RunCli({"-q", "--preview", dir.Path(), dir / "a/plan.dxf", dir / "b/plan.dxf"});
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Stderr, dir / "b/plan.dxf" + ": not corrected: its preview " + dir.Path() +
                              "/plan_fix.svg is already that of " + dir / "a/plan.dxf" + "\n");
    EXPECT_FALSE(fs::exists(dir / "b/plan_fix.dxf"));

    // Neither the drawing nor its copy is replaced by a picture, however the
    // path is spelled and whether or not the copy exists yet: refused before
    // anything is written.
    for (const std::string& picture : {dir / "a/plan.dxf", dir / "a/./plan.dxf",
                                       dir / "a/plan_fix.dxf", dir / "b/../a/./plan_fix.dxf"}) {
        fs::remove(dir / "a/plan_fix.dxf");
        run = RunCli({"-q", "--preview", picture, dir / "a/plan.dxf"});
        EXPECT_EQ(run.ExitStatus, 1) << picture;
        EXPECT_NE(run.Stderr.find("not corrected: its preview " + picture + " is"),
                  std::string::npos)
            << run.Stderr;
        EXPECT_FALSE(fs::exists(dir / "a/plan_fix.dxf")) << picture;
    }
    EXPECT_EQ(ReadFile(dir / "a/plan.dxf"), Drawing);

    // A pass that fails leaves no picture, and an older one as it was.
    run = RunCli({"-q", "--preview", dir / "bad.svg", dir / "bad.dxf"});
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(ReadFile(dir / "bad.svg"), "older picture");

    // A picture that cannot be written fails its input, whose copy stands.
    if (fs::exists("/dev/full")) {
        run = RunCli({"-q", "--preview", "/dev/full", dir / "a/plan.dxf"});
        EXPECT_EQ(run.ExitStatus, 1);
        EXPECT_EQ(run.Stderr, dir / "a/plan.dxf" + ": Завершено успешно\n" + dir / "a/plan.dxf" +
                                  ": preview not written: cannot write /dev/full\n");
        EXPECT_TRUE(fs::exists(dir / "a/plan_fix.dxf"));
    }
}

// A picture that could not be made or written is told by its kind: on its
// line in the user's language, in the JSON report in English for scripts,
// with the path as it was given.
TEST(PreviewCliTest, APictureNotWrittenIsToldInEitherLanguage) {
    ScratchDir dir;
    WriteFile(dir / "plan.dxf", Drawing);
    const std::string plan = dir / "plan.dxf", missing = dir / "missing/plan.svg";
    struct Case {
        const char* Language;
        std::string Picture;
        std::string Line, Json; // after "<input>: ", and the JSON's previewError
    };
    std::vector<Case> cases = {
        {"en", missing, "preview not written: cannot create " + missing,
         "cannot create " + missing},
        {"ru", missing, "рисунок не записан: не удалось создать " + missing,
         "cannot create " + missing},
    };
    if (fs::exists("/dev/full"))
        cases.push_back({"ru", "/dev/full", "рисунок не записан: не удалось записать /dev/full",
                         "cannot write /dev/full"});
    const char* const language = std::getenv("TARVILO_LANG");
    const std::optional<std::string> saved =
        language != nullptr ? std::optional<std::string>(language) : std::nullopt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Language + (": " + c.Picture));
        setenv("TARVILO_LANG", c.Language, 1);
        ProcessResult run = RunCli({"-q", "--preview", c.Picture, plan});
        EXPECT_EQ(run.ExitStatus, 1);
        EXPECT_EQ(run.Stderr, plan + ": Завершено успешно\n" + plan + ": " + c.Line + "\n");
        run = RunCli({"--report", "json", "--preview", c.Picture, plan});
        EXPECT_EQ(run.ExitStatus, 1);
        EXPECT_NE(run.Stdout.find(",\"preview\":null,\"previewError\":\"" + c.Json + "\"}\n"),
                  std::string::npos)
            << run.Stdout;
    }
    if (saved)
        setenv("TARVILO_LANG", saved->c_str(), 1);
    else
        unsetenv("TARVILO_LANG");
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// A billion copies of a block not defined: placed up to the budget, in a
// moment, and the picture said to be incomplete.
TEST(PreviewCliTest, APictureTheBudgetStoppedIsNotComplete) {
    ScratchDir dir;
    WriteFile(dir / "array.dxf", test::Section("  0\nINSERT\n  2\nNONE\n 70\n32767\n 71\n32767\n"));
    ProcessResult run =
        RunCli({"--report", "json", "--blocks", "--preview", dir / "array.svg", dir / "array.dxf"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
    EXPECT_NE(run.Stdout.find("\"kept\":0,\"removed\":0,\"moved\":0,\"complete\":false}"),
              std::string::npos)
        << run.Stdout;
    const std::string leftOut = std::to_string(32767ull * 32767 - preview::DefaultPlacementBudget);
    EXPECT_NE(ReadFile(dir / "array.svg").find(" " + leftOut + " more copies"), std::string::npos);
}

} // namespace
} // namespace tarvilo
