// tarvilo-cli: the correction pass from a shell, for batch work.
#include "cli/Arguments.h"
#include "cli/Platform.h"
#include "cli/Printing.h"
#include "engine/Exception.h"

#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int ExitCompleted = 0;
constexpr int ExitSomeFailed = 1;
constexpr int ExitUsage = 2;

int UsageError(const std::string& reason) {
    std::fprintf(stderr, "tarvilo-cli: %s\nTry 'tarvilo-cli --help' for more information.\n",
                 cli::Printable(reason).c_str());
    return ExitUsage;
}

void PrintLine(std::FILE* stream, const std::string& input, std::string_view text) {
    std::string line = cli::Printable(input) + ": " + cli::Printable(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
}

// Shown as the window's error box shows it: a full stop is added after a
// message that does not end in punctuation.
std::string ErrorText(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

class Run {
  public:
    explicit Run(const cli::Command& command) : Command_(command) {}

    // Runs one input; true when its copy is complete.
    bool CorrectOne(const std::string& input);

  private:
    void Tell(const cli::InputResult& result, bool completed, bool toStandardOutput);

    const cli::Command& Command_;
    std::map<std::string, std::string> Outputs_; // output path -> the input that took it
};

bool Run::CorrectOne(const std::string& input) {
    const bool fromStandardInput = input == cli::StandardStreamName;
    std::string output = Command_.Output;
    if (output.empty())
        output = fromStandardInput ? cli::StandardStreamName : tarvilo::MakeOutputFileName(input);
    const bool toStandardOutput = output == cli::StandardStreamName;

    cli::InputResult result{input, output, {}, {}, nullptr};
    // A second input must not overwrite the copy the first one just made.
    if (auto [taken, fresh] = Outputs_.emplace(output, input); !fresh) {
        result.Outcome = "Refused";
        result.Status =
            "not corrected: its output " + output + " is already that of " + taken->second;
        Tell(result, false, toStandardOutput);
        return false;
    }

    tarvilo::FixReport report;
    bool completed = false;
    try {
        tarvilo::PassFile in =
            fromStandardInput ? tarvilo::PassFile::StandardStream() : tarvilo::PassFile(input);
        tarvilo::PassFile out =
            toStandardOutput ? tarvilo::PassFile::StandardStream() : tarvilo::PassFile(output);
        tarvilo::FixOutcome outcome = tarvilo::RunCorrectionPass(in, out, Command_.Options, report);
        completed = outcome == tarvilo::FixOutcome::Completed;
        result.Outcome = tarvilo::OutcomeName(outcome);
        result.Status = tarvilo::StatusText(outcome, report);
        // A report tells what the output holds: only a pass that wrote one has it.
        if (tarvilo::OutputWritten(outcome)) result.Report = &report;
    } catch (const tarvilo::Exception& error) {
        result.Outcome = "ConversionError";
        result.Status = ErrorText(error.Message);
    } catch (const std::exception& error) {
        // Out of memory or the like: this input fails, the others go on.
        result.Outcome = "InternalError";
        result.Status = ErrorText(std::string("internal error: ") + error.what());
    }
    Tell(result, completed, toStandardOutput);
    return completed;
}

void Run::Tell(const cli::InputResult& result, bool completed, bool toStandardOutput) {
    // The drawing may be on standard output; nothing else may go there then.
    std::FILE* lines = completed && !toStandardOutput ? stdout : stderr;
    if (Command_.Json) {
        std::string line = cli::JsonLine(result) + "\n";
        std::fwrite(line.data(), 1, line.size(), toStandardOutput ? stderr : stdout);
    } else {
        PrintLine(lines, result.Input, result.Status);
        if (result.Report != nullptr && !Command_.Quiet)
            PrintLine(lines, result.Input, tarvilo::SummaryText(*result.Report));
    }
    if (result.Report != nullptr && tarvilo::UnitsAreNotMillimetres(*result.Report))
        PrintLine(stderr, result.Input, "warning: " + tarvilo::UnitsWarning(*result.Report));
    std::fflush(stdout);
}

int Main(int argc, char** argv) {
    cli::Command command;
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (std::string reason = cli::ParseArguments(arguments, command); !reason.empty())
        return UsageError(reason);
    if (command.Help) {
        std::fputs(cli::Usage, stdout);
        return ExitCompleted;
    }
    if (command.Version) {
        std::printf("tarvilo-cli %s\n", TARVILO_VERSION);
        return ExitCompleted;
    }
    cli::RemoveUnfinishedOutputOnInterrupt();
    Run run(command);
    bool allCompleted = true;
    for (const std::string& input : command.Inputs)
        allCompleted = run.CorrectOne(input) && allCompleted;
    return allCompleted ? ExitCompleted : ExitSomeFailed;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvilo-cli: internal error: %s\n",
                     cli::Printable(error.what()).c_str());
    } catch (...) {
        std::fputs("tarvilo-cli: internal error\n", stderr);
    }
    return ExitSomeFailed;
}
