// A red status line is followed by the file that failed and the system's
// reason, in the user's language; JSON carries them as "systemReason".
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tarvilo {
namespace {

using test::ProcessResult;
using test::ScratchDir;

TEST(FailureLinesTest, TheFileAndTheReasonFollowTheStatus) {
    ScratchDir dir;
    const std::string input = dir.Path("plan.dxf");
    const std::string output = dir.Path("out.dxf");
    test::WriteFile(input, test::Section("  0\nLINE\n 10\n1.23456\n"));
    std::filesystem::create_directory(output);
    const ProcessResult english = test::RunCliIn("en", {"-o", output, input});
    EXPECT_EQ(english.ExitStatus, 1);
    EXPECT_EQ(english.Stderr, input + ": Ошибка открытия файла DXF для записи\n" + input +
                                  ": File: " + output + "\n" + input +
                                  ": Reason: a folder has that name\n");
    const ProcessResult russian = test::RunCliIn("ru", {"-o", output, input});
    EXPECT_EQ(russian.Stderr, input + ": Ошибка открытия файла DXF для записи\n" + input +
                                  ": Файл: " + output + "\n" + input +
                                  ": Причина: это имя папки\n");
    const ProcessResult json = test::RunCliIn("en", {"--report", "json", "-o", output, input});
    EXPECT_NE(json.Stdout.find(",\"systemReason\":{\"file\":\"output\",\"path\":"),
              std::string::npos)
        << json.Stdout;
    EXPECT_NE(json.Stdout.find(",\"kind\":\"isFolder\",\"code\":0}}"), std::string::npos)
        << json.Stdout;
    // Quiet: the status alone.
    const ProcessResult quiet = test::RunCliIn("en", {"-q", "-o", output, input});
    EXPECT_EQ(quiet.Stderr, input + ": Ошибка открытия файла DXF для записи\n");
}

// A value that is no number: the engine's line as it was, then the value,
// its line and the drawing in the user's language.
TEST(FailureLinesTest, AValueThatIsNoNumberIsNamed) {
    ScratchDir dir;
    const std::string input = dir.Path("bad.dxf");
    test::WriteFile(input, "ENTITIES\n  0\nLWPOLYLINE\n 70\n     0\n 10\n1.2.3\n  0\n");
    const ProcessResult run = test::RunCliIn("ru", {input});
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Stderr, input + ": '2.3' is not a valid integer value.\n" + input +
                              ": Значение «1.2.3» в строке 7 файла bad.dxf — не число. Копия не "
                              "записана.\n");
}

} // namespace
} // namespace tarvilo
