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
    cli::Print(stderr, "tarvilo-cli: " + cli::Printable(reason) +
                           "\nTry 'tarvilo-cli --help' for more information.\n");
    return ExitUsage;
}

void PrintLine(std::FILE* stream, const std::string& input, std::string_view text) {
    cli::Print(stream, cli::Printable(input) + ": " + cli::Printable(text) + "\n");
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
        cli::Print(toStandardOutput ? stderr : stdout, cli::JsonLine(result) + "\n");
    } else {
        PrintLine(lines, result.Input, result.Status);
        if (result.Report != nullptr && !Command_.Quiet)
            PrintLine(lines, result.Input, tarvilo::SummaryText(*result.Report));
    }
    if (result.Report != nullptr && tarvilo::UnitsAreNotMillimetres(*result.Report))
        PrintLine(stderr, result.Input, "warning: " + tarvilo::UnitsWarning(*result.Report));
    std::fflush(stdout);
}

int Main(const std::vector<std::string>& arguments) {
    cli::Command command;
    if (std::string reason = cli::ParseArguments(arguments, command); !reason.empty())
        return UsageError(reason);
    if (command.Help) {
        cli::Print(stdout, cli::Usage);
        return ExitCompleted;
    }
    if (command.Version) {
        cli::Print(stdout, "tarvilo-cli " TARVILO_VERSION "\n");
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
        return Main(cli::StartUp(argc, argv));
    } catch (const std::exception& error) {
        cli::Print(stderr, "tarvilo-cli: internal error: " + cli::Printable(error.what()) + "\n");
    } catch (...) {
        cli::Print(stderr, "tarvilo-cli: internal error\n");
    }
    return ExitSomeFailed;
}
