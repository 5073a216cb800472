// tarvilo-cli: the correction pass from a shell, for batch work.
#include "cli/Arguments.h"
#include "cli/Batch.h"
#include "cli/Platform.h"
#include "cli/Printing.h"
#include "common/Text.h"
#include "engine/Exception.h"
#include "preview/Svg.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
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

// A UTF-8 name as the system's path: on Windows a narrow string would be
// read in the ANSI code page, and a Cyrillic name would become another one.
std::filesystem::path FilesystemPath(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

class Run {
  public:
    explicit Run(const cli::Command& command) : Command_(command) {}

    // Runs one input; true when its copy is complete, or when it is left out
    // as the copy another input of the run makes.
    bool CorrectOne(cli::Batch& batch, std::size_t job);

  private:
    void Draw(const tarvilo::preview::Geometry& geometry, const cli::InputResult& result,
              cli::PreviewResult& preview) const;
    void Tell(const cli::InputResult& result, bool completed, bool toStandardOutput);

    const cli::Command& Command_;
};

// Where each input's copy and picture go. `previewFolder`: --preview names a
// folder that takes one picture per input.
std::vector<cli::Job> JobsOf(const cli::Command& command, bool previewFolder) {
    std::vector<cli::Job> jobs;
    for (const std::string& input : command.Inputs) {
        const bool fromStandardInput = input == cli::StandardStreamName;
        cli::Job job{input, command.Output, command.Preview};
        if (job.Output.empty())
            job.Output =
                fromStandardInput ? cli::StandardStreamName : tarvilo::MakeOutputFileName(input);
        if (previewFolder) {
            std::string name = fromStandardInput ? std::string("stdin_fix.dxf")
                                                 : tarvilo::MakeOutputFileName(input);
            name.erase(0, tarvilo::FileNameStart(name));
            name.replace(name.size() - 4, 4, ".svg"); // the copy's name ends in "_fix.dxf"
            const std::string& folder = command.Preview;
            job.Preview = folder + (folder.back() == '/' ? "" : "/") + name;
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

void Run::Draw(const tarvilo::preview::Geometry& geometry, const cli::InputResult& result,
               cli::PreviewResult& preview) const {
    const std::string title =
        cli::Printable(result.Input) + " → " + cli::Printable(result.Output) + ": " + result.Status;
    preview.Counts = geometry.Tally();
    preview.Error = tarvilo::preview::WriteSvgFile(preview.Path, geometry, *result.Report, title);
}

bool Run::CorrectOne(cli::Batch& batch, std::size_t job) {
    const cli::Job& paths = batch.Jobs()[job];
    const bool fromStandardInput = paths.Input == cli::StandardStreamName;
    const bool standardOutput = paths.Output == cli::StandardStreamName;
    // Nothing else may be printed where the drawing goes.
    const bool toStandardOutput = standardOutput || tarvilo::NamesStandardOutput(paths.Output);

    cli::InputResult result{paths.Input, paths.Output, {}, {}, nullptr, nullptr};
    cli::PreviewResult preview{paths.Preview, {}, {}};
    if (const std::string* original = batch.CopyOf(job)) {
        result.Outcome = "Skipped";
        result.Status = "skipped: it is the corrected copy of " + *original;
        Tell(result, true, toStandardOutput);
        return true;
    }
    if (std::string refusal = batch.Refusal(job); !refusal.empty()) {
        result.Outcome = "Refused";
        result.Status = "not corrected: " + refusal;
        Tell(result, false, toStandardOutput);
        return false;
    }

    tarvilo::FixReport report;
    bool completed = false;
    // The geometry is kept only for a picture; without one the pass is the plain one.
    std::optional<tarvilo::preview::Geometry> geometry;
    if (!preview.Path.empty()) geometry.emplace(Command_.Options);
    try {
        tarvilo::PassFile in = fromStandardInput ? tarvilo::PassFile::StandardStream()
                                                 : tarvilo::PassFile(paths.Input);
        tarvilo::PassFile out =
            standardOutput ? tarvilo::PassFile::StandardStream() : tarvilo::PassFile(paths.Output);
        tarvilo::FixOutcome outcome = tarvilo::RunCorrectionPass(in, out, Command_.Options, report,
                                                                 geometry ? &*geometry : nullptr);
        batch.Written(job);
        completed = outcome == tarvilo::FixOutcome::Completed;
        result.Outcome = tarvilo::OutcomeName(outcome);
        result.Status = tarvilo::StatusText(outcome, report);
        // A report tells what the pass found: only a pass that read its
        // input to the end has it.
        if (tarvilo::InputReadToEnd(outcome)) result.Report = &report;
        // The picture is made only of a copy that was written.
        if (geometry && tarvilo::OutputWritten(outcome)) {
            Draw(*geometry, result, preview);
            result.Preview = &preview;
            completed = completed && preview.Error.empty();
        }
    } catch (const tarvilo::Exception& error) {
        result.Outcome = "ConversionError";
        // Ends as the window's error box ends the same message.
        result.Status = tarvilo::WithFullStop(error.Message);
    } catch (const std::exception& error) {
        // Out of memory or the like: this input fails, the others go on.
        result.Outcome = "InternalError";
        result.Status = tarvilo::WithFullStop(std::string("internal error: ") + error.what());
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
        if (result.Preview != nullptr && result.Preview->Error.empty() && !Command_.Quiet)
            PrintLine(lines, result.Input, cli::PreviewText(*result.Preview));
    }
    if (result.Preview != nullptr && !result.Preview->Error.empty())
        PrintLine(stderr, result.Input, "preview not written: " + result.Preview->Error);
    if (result.Report != nullptr && tarvilo::UnitsAreNotMillimetres(*result.Report))
        PrintLine(stderr, result.Input, "warning: " + tarvilo::UnitsWarning(*result.Report));
    if (result.Report != nullptr && result.Report->ClosedRemovedOther != 0)
        PrintLine(stderr, result.Input, "warning: " + tarvilo::ShapeWarning(*result.Report));
    if (result.Report != nullptr) {
        if (const std::string joints = tarvilo::JointWarning(*result.Report); !joints.empty())
            PrintLine(stderr, result.Input, "warning: " + joints);
    }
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
    bool previewFolder = false;
    if (!command.Preview.empty()) {
        std::error_code error;
        previewFolder = std::filesystem::is_directory(FilesystemPath(command.Preview), error);
        if (command.Inputs.size() > 1 && !previewFolder)
            return UsageError("--preview with several inputs needs a folder; '" + command.Preview +
                              "' is none");
    }
    cli::RemoveUnfinishedOutputOnInterrupt();
    cli::Batch batch(JobsOf(command, previewFolder));
    Run run(command);
    bool allCompleted = true;
    for (std::size_t job = 0; job < batch.Jobs().size(); ++job)
        allCompleted = run.CorrectOne(batch, job) && allCompleted;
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
