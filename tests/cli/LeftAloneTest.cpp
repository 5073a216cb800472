// What the options leave uncorrected is told on every run: a warning on
// standard error naming the options that correct it, and the counts in
// JSON, whatever the options.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tarvilo {
namespace {

using test::ProcessResult;
using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

// A block of a LINE and a POLYLINE, whose two VERTEXes and SEQEND count as
// entities of the block unless POLYLINEs are corrected.
constexpr std::string_view Blocks =
    "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\npart\n"
    "  0\nLINE\n 10\n1.23456\n 20\n0.0\n 11\n2.0\n 21\n0.0\n"
    "  0\nPOLYLINE\n 66\n     1\n 70\n     0\n"
    "  0\nVERTEX\n 10\n5.0\n 20\n0.0\n  0\nVERTEX\n 10\n6.0\n 20\n1.0\n  0\nSEQEND\n"
    "  0\nENDBLK\n  0\nENDSEC\n";
constexpr std::string_view R12Polyline =
    "  0\nPOLYLINE\n 66\n     1\n 70\n     0\n"
    "  0\nVERTEX\n 10\n5.0\n 20\n0.0\n  0\nVERTEX\n 10\n6.0\n 20\n1.0\n  0\nSEQEND\n";
constexpr std::string_view Line = "  0\nLINE\n 10\n1.23456\n 20\n0.0\n 11\n2.0\n 21\n0.0\n";

std::string Field(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const std::size_t at = json.find(key);
    if (at == std::string::npos) return "absent";
    const std::size_t from = at + key.size();
    return json.substr(from, json.find_first_of(",}", from) - from);
}

TEST(LeftAloneTest, TheWarningAndTheCountsTellWhatTheOptionsLeft) {
    struct Case {
        const char* Name;
        std::string Drawing;
        std::vector<std::string> Options;
        // R12 polylines and block entities: met, and left uncorrected.
        const char* R12;
        const char* InBlocks;
        const char* LeftR12;
        const char* LeftInBlocks;
        std::string English; // the warning, "" for none
        std::string Russian;
    };
    const std::string r12 = test::Section(std::string(R12Polyline) + std::string(Line));
    const std::string blocks = test::Section(Line, Blocks);
    const std::string both = test::Section(R12Polyline, Blocks);
    // clang-format off
    const Case cases[] = {
        {"R12 only", r12, {}, "1", "0", "1", "0",
         "warning: 1 R12 polyline (POLYLINE) was left as it is: --r12-polylines N corrects them",
         "внимание: оставлено как есть полилиний R12 (POLYLINE):\u00A01; их исправляет "
         "параметр --r12-polylines N"},
        {"blocks only", blocks, {}, "0", "5", "0", "5",
         "warning: 5 entities in blocks were left as they are: --blocks corrects them",
         "внимание: оставлено как есть объектов в блоках:\u00A05; их исправляет параметр "
         "--blocks"},
        {"both", both, {}, "1", "5", "1", "5",
         "warning: 1 R12 polyline (POLYLINE) and 5 entities in blocks were left as they are: "
         "--r12-polylines N and --blocks correct them",
         "внимание: оставлено как есть полилиний R12 (POLYLINE):\u00A01 и объектов в "
         "блоках:\u00A05; их исправляют параметры --r12-polylines N и --blocks"},
        // The blocks corrected, their POLYLINE is one of those left.
        {"blocks corrected", both, {"--blocks"}, "2", "5", "2", "0",
         "warning: 2 R12 polylines (POLYLINE) were left as they are: --r12-polylines N "
         "corrects them",
         "внимание: оставлено как есть полилиний R12 (POLYLINE):\u00A02; их исправляет "
         "параметр --r12-polylines N"},
        // POLYLINEs corrected, the VERTEXes and SEQEND in a block count with theirs.
        {"R12 corrected", both, {"--r12-polylines", "2"}, "1", "2", "0", "2",
         "warning: 2 entities in blocks were left as they are: --blocks corrects them",
         "внимание: оставлено как есть объектов в блоках:\u00A02; их исправляет параметр "
         "--blocks"},
        {"all corrected", both, {"--r12-polylines", "2", "--blocks"}, "2", "2", "0", "0", "", ""},
        {"none there", test::Section(Line), {}, "0", "0", "0", "0", "", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDir dir;
        const std::string input = dir.Path("plan.dxf");
        WriteFile(input, c.Drawing);
        std::vector<std::string> arguments = c.Options;
        arguments.push_back(input);
        const ProcessResult english = test::RunCliIn("en", arguments);
        EXPECT_EQ(english.ExitStatus, 0);
        const std::string warned = c.English.empty() ? "" : input + ": " + c.English + "\n";
        EXPECT_EQ(english.Stderr, warned);
        // The copy does not hang on what is told: the same with JSON.
        const std::string copy = ReadFile(dir.Path("plan_fix.dxf"));
        const ProcessResult russian = test::RunCliIn("ru", arguments);
        EXPECT_EQ(russian.Stderr, c.Russian.empty() ? "" : input + ": " + c.Russian + "\n");
        arguments.insert(arguments.begin(), {"--report", "json"});
        const ProcessResult json = test::RunCliIn("en", arguments);
        EXPECT_EQ(json.Stderr, warned);
        EXPECT_EQ(ReadFile(dir.Path("plan_fix.dxf")), copy);
        EXPECT_EQ(Field(json.Stdout, "r12Polylines"), c.R12);
        EXPECT_EQ(Field(json.Stdout, "blockEntities"), c.InBlocks);
        EXPECT_EQ(Field(json.Stdout, "leftR12Polylines"), c.LeftR12);
        EXPECT_EQ(Field(json.Stdout, "leftBlockEntities"), c.LeftInBlocks);
    }
}

// The example drawings the issue names: an R12 drawing and one whose parts
// sit in blocks no longer pass for done under the defaults.
TEST(LeftAloneTest, TheExamplesWarnUnderTheDefaults) {
    const struct {
        const char* Name;
        std::string Warning;
    } cases[] = {
        {"sheet.dxf",
         "warning: 3 R12 polylines (POLYLINE) were left as they are: --r12-polylines N "
         "corrects them"},
        {"parts.dxf",
         "warning: 2 entities in blocks were left as they are: --blocks corrects them"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string input = std::string(TARVILO_EXAMPLES_DIR) + "/" + c.Name;
        const ProcessResult run = test::RunCliIn("en", {"-o", dir.Path("copy.dxf"), input});
        EXPECT_EQ(run.Stderr, input + ": " + c.Warning + "\n");
    }
}

} // namespace
} // namespace tarvilo
