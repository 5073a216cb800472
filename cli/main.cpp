// tarvilo-cli: the correction pass from a shell, for batch work.
#include "cli/Arguments.h"
#include "cli/Batch.h"
#include "cli/Platform.h"
#include "cli/Printing.h"
#include "common/Exception.h"
#include "common/Text.h"
#include "preview/Svg.h"
#include "words/Report.h"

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

using cli::Language;
using cli::Msg;
using tarvilo::words::Front;

int UsageError(const cli::Message& reason, Language language) {
    cli::Print(stderr, "tarvilo-cli: " + cli::Printable(reason.In(language)) + "\n" +
                           cli::Say(language, Msg::UsageHint) + "\n");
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
    Run(const cli::Command& command, Language language) : Command_(command), Language_(language) {}

    // Runs one input; true when its copy is complete, or when it is left out
    // as the copy another input of the run makes.
    bool CorrectOne(cli::Batch& batch, std::size_t job);

  private:
    // The pass over one input, and its picture where one is asked for; true
    // when both are complete. The report is the caller's: the result points
    // into it.
    bool Correct(cli::Batch& batch, std::size_t job, tarvilo::FixReport& report,
                 cli::InputResult& result, cli::PreviewResult& preview) const;
    void Note(cli::InputResult& result, const cli::Message& message) const;
    void Draw(const tarvilo::preview::Geometry& geometry, const cli::InputResult& result,
              cli::PreviewResult& preview) const;
    void Tell(const cli::InputResult& result, bool completed, bool toStandardOutput);

    const cli::Command& Command_;
    const Language Language_;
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
            job.Preview = cli::InFolder(command.Preview, name);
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
    preview.Outcome = tarvilo::preview::WriteSvgFile(preview.Path, geometry, *result.Report, title);
}

// The report for scripts has the CLI's own words in English, whatever the
// language of the lines.
void Run::Note(cli::InputResult& result, const cli::Message& message) const {
    result.Status = message.In(Language::English);
    result.Told = message.In(Language_);
}

bool Run::CorrectOne(cli::Batch& batch, std::size_t job) {
    const cli::Job& paths = batch.Jobs()[job];
    const bool standardOutput = paths.Output == cli::StandardStreamName;
    // Nothing else may be printed where the drawing goes.
    const bool toStandardOutput = standardOutput || tarvilo::NamesStandardOutput(paths.Output);

    cli::InputResult result;
    result.Input = paths.Input;
    result.Output = paths.Output;
    cli::PreviewResult preview{paths.Preview, {}};
    if (const std::string* original = batch.CopyOf(job)) {
        result.Outcome = "Skipped";
        Note(result, {Msg::Skipped, {*original}});
        Tell(result, true, toStandardOutput);
        return true;
    }
    if (std::optional<cli::Message> refusal = batch.Refusal(job)) {
        result.Outcome = "Refused";
        Note(result, *refusal);
        Tell(result, false, toStandardOutput);
        return false;
    }
    tarvilo::FixReport report;
    const bool completed = Correct(batch, job, report, result, preview);
    Tell(result, completed, toStandardOutput);
    return completed;
}

bool Run::Correct(cli::Batch& batch, std::size_t job, tarvilo::FixReport& report,
                  cli::InputResult& result, cli::PreviewResult& preview) const {
    const cli::Job& paths = batch.Jobs()[job];
    const bool fromStandardInput = paths.Input == cli::StandardStreamName;
    const bool standardOutput = paths.Output == cli::StandardStreamName;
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
        result.Status = result.Told = tarvilo::StatusText(outcome, report);
        result.Reason = tarvilo::words::OutcomeReason(outcome, Language::English);
        result.ReasonTold = tarvilo::words::OutcomeReason(outcome, Language_);
        result.PermissionsLost = report.PermissionsLost;
        if (report.FailedFile != tarvilo::FixReport::File::None) {
            result.Failure = &report;
            result.FailureTold =
                tarvilo::words::FailureLines(report, paths.Input, paths.Output, Language_);
        }
        // A report tells what the pass found: only a pass that read its
        // input to the end has it.
        if (tarvilo::InputReadToEnd(outcome)) result.Report = &report;
        // The picture is made only of a copy that was written.
        if (geometry && tarvilo::CopyWritten(outcome, report)) {
            Draw(*geometry, result, preview);
            result.Preview = &preview;
            completed = completed && preview.Outcome == tarvilo::words::PreviewOutcome::Written;
        }
    } catch (const tarvilo::Exception& error) {
        result.Outcome = "ConversionError";
        // Ends as the window's error box ends the same message, which is
        // the engine's, as the status texts are.
        result.Status = result.Told = tarvilo::WithFullStop(error.Message);
        if (const auto* conversion = dynamic_cast<const tarvilo::EConvertError*>(&error))
            result.FailureTold = {tarvilo::words::NotANumber(*conversion, Language_)};
    } catch (const std::exception& error) {
        // Out of memory or the like: this input fails, the others go on.
        result.Outcome = "InternalError";
        Note(result, {Msg::InternalError, {error.what()}});
        result.Status = tarvilo::WithFullStop(result.Status);
        result.Told = tarvilo::WithFullStop(result.Told);
    }
    return completed;
}

void Run::Tell(const cli::InputResult& result, bool completed, bool toStandardOutput) {
    // The drawing may be on standard output; nothing else may go there then.
    std::FILE* lines = completed && !toStandardOutput ? stdout : stderr;
    const bool written = result.Preview != nullptr &&
                         result.Preview->Outcome == tarvilo::words::PreviewOutcome::Written;
    if (Command_.Json) {
        cli::Print(toStandardOutput ? stderr : stdout, cli::JsonLine(result) + "\n");
    } else {
        PrintLine(lines, result.Input, result.Told);
        if (!result.ReasonTold.empty() && !Command_.Quiet)
            PrintLine(lines, result.Input, result.ReasonTold);
        if (!Command_.Quiet)
            for (const std::string& told : result.FailureTold)
                PrintLine(lines, result.Input, told);
        if (result.Report != nullptr && !Command_.Quiet)
            PrintLine(lines, result.Input, tarvilo::words::SummaryText(*result.Report, Language_));
        if (written && !Command_.Quiet)
            PrintLine(lines, result.Input, cli::PreviewText(*result.Preview, Language_));
    }
    if (result.Preview != nullptr && !written)
        PrintLine(stderr, result.Input,
                  tarvilo::words::PreviewErrorText(result.Preview->Outcome, result.Preview->Path,
                                                   Language_));
    if (result.Report != nullptr)
        for (const std::string& warning :
             tarvilo::words::WarningLines(*result.Report, Language_, Front::CommandLine))
            PrintLine(stderr, result.Input, warning);
    std::fflush(stdout);
}

int Main(const std::vector<std::string>& arguments) {
    const Language language = cli::UserLanguage();
    cli::Command command;
    if (std::optional<cli::Message> reason = cli::ParseArguments(arguments, command))
        return UsageError(*reason, language);
    if (command.Help) {
        cli::Print(stdout, cli::Say(language, Msg::Help));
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
            return UsageError({Msg::PreviewNeedsFolder, {command.Preview}}, language);
    }
    cli::RemoveUnfinishedOutputOnInterrupt();
    cli::Batch batch(JobsOf(command, previewFolder));
    Run run(command, language);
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
        cli::Print(stderr, "tarvilo-cli: " +
                               cli::Say(cli::UserLanguage(), Msg::InternalError,
                                        {cli::Printable(error.what())}) +
                               "\n");
    } catch (...) {
        cli::Print(stderr, "tarvilo-cli: " +
                               cli::Say(cli::UserLanguage(), Msg::InternalErrorUnknown) + "\n");
    }
    return ExitSomeFailed;
}
