#include "engine/CorrectionPass.h"

#include "common/Exception.h"
#include "common/Text.h"
#include "engine/DxfNames.h"
#include "engine/WatchedPass.h"
#include "engine/joints/JointCheck.h"
#include "engine/sections/Sections.h"
#include "engine/shapes/ShapeReader.h"

#include <optional>

namespace tarvilo {

namespace {

// The first of two readings: writes nowhere, finds the ends whose joints
// to keep, and takes the reader back to the drawing's start, counting what
// each reading takes so that the second can tell the same drawing.
FixOutcome FindEndsToKeep(LineReader& reader, const FixOptions& options, bool plain,
                          KeepPolicy& keep, LineReader::Taken& first) {
    // A pipe or a device gives its bytes once.
    if (!reader.File().IsRegularFile()) return FixOutcome::InputReadFailed;
    LineWriter nowhere;
    nowhere.OpenNowhere();
    FixReport report;
    JointCheck finder(options);
    finder.GatherEndsToKeep();
    ShapeReader shapes(options);
    shapes.Listen(finder);
    reader.CountTaken();
    const FixOutcome outcome = ReadDrawing(reader, nowhere, options, report, plain, &shapes);
    if (reader.Failed()) return FixOutcome::InputReadFailed;
    if (outcome == FixOutcome::BinaryDxf) return outcome;
    shapes.Finish();
    finder.Finish(report);
    keep = finder.EndsToKeep();
    first = reader.TakenSoFar();
    return reader.Rewind() ? FixOutcome::Completed : FixOutcome::InputReadFailed;
}

// Whichever failed first of the input's reading and the output's writing,
// or the outcome the drawing's shape gave.
FixOutcome Settle(FixOutcome outcome, LineReader& reader, LineWriter& writer,
                  const LineReader::Taken* first) {
    if (writer.Failed()) return FixOutcome::OutputWriteFailed;
    if (reader.Failed()) return FixOutcome::InputReadFailed;
    // A drawing saved over between two readings gives a copy of neither.
    if (first != nullptr && reader.TakenSoFar() != *first) return FixOutcome::InputChanged;
    return outcome;
}

// Who hears a reading: the joint check when the pass checks joints, a
// caller's listener of shapes, and a test's listener of groups.
struct Listeners {
    bool Checking = false;
    ShapeListener* Shapes = nullptr;
    GroupListener* Groups = nullptr;
    const KeepPolicy* Keep = nullptr;
};

// The reading that writes the copy, watched by the shape reader when anyone
// needs shapes; the joints it found go into the report.
FixOutcome ReadAndCheck(LineReader& reader, LineWriter& writer, const FixOptions& options,
                        FixReport& report, bool plain, const Listeners& told) {
    JointCheck joints(options);
    ShapeReader shapes(options, told.Keep);
    if (told.Checking) shapes.Listen(joints);
    if (told.Shapes != nullptr) shapes.Listen(*told.Shapes);
    GroupListenerPair both(shapes, told.Groups != nullptr ? *told.Groups : shapes);
    GroupListener* watching = nullptr;
    if (told.Groups != nullptr)
        watching = &both;
    else if (told.Checking || told.Shapes != nullptr)
        watching = &shapes;
    const FixOutcome outcome = ReadDrawing(reader, writer, options, report, plain, watching);
    shapes.Finish();
    if (told.Checking) {
        joints.Finish(report);
        report.JointsKept = shapes.EndsKept();
    } else {
        report.JointsChecked = options.CheckJoints;
    }
    return outcome;
}

// A reading of the drawing, a value in it that is no number named with its
// line and the drawing.
template <class Read>
FixOutcome Converting(const LineReader& reader, const PassFile& input, Read read) {
    try {
        return read();
    } catch (EConvertError& error) {
        if (error.Line == 0) error.Line = reader.LineNumber();
        if (error.File.empty()) error.File = input.Path;
        throw;
    }
}

FixOutcome RunPassOnce(const PassFile& input, const PassFile& output, const FixOptions& options,
                       FixReport& report, bool plain, ShapeListener* listener,
                       GroupListener* groups) {
    report = FixReport();
    // Every pass that rounds checks the joints, from the start of the
    // drawing until the check holds as many ends as it may. One that rounds
    // nothing can open none: it has seen all there is to see.
    const bool checking = options.CheckJoints &&
                          (options.FixLines || options.FixPolylines || options.FixR12Polylines);
    // Keeping joints needs to know which ends meet before the first is
    // written: the drawing is read twice, through one open file. A stream
    // can be read once only.
    const bool twice = checking && options.KeepJoints && !input.Standard;

    // Declared in this order so that, on every way out, the input is
    // closed before the output is finished or dropped.
    LineWriter writer;
    LineReader reader;

    if (input.Standard) {
        reader.OpenStandardInput();
    } else if (!reader.Open(input.Path)) {
        return FixOutcome::InputOpenFailed;
    }
    KeepPolicy keep;
    LineReader::Taken first;
    if (twice) {
        if (const FixOutcome found = Converting(
                reader, input, [&] { return FindEndsToKeep(reader, options, plain, keep, first); });
            found != FixOutcome::Completed)
            return found;
    }
    if (output.Standard) {
        writer.OpenStandardOutput();
    } else if (!writer.Open(output.Path, reader.File())) {
        return FixOutcome::OutputOpenFailed;
    }
    report.PermissionsLost = !writer.KeptPermissions();
    const Listeners told{checking, listener, groups, twice ? &keep : nullptr};
    FixOutcome outcome = Converting(
        reader, input, [&] { return ReadAndCheck(reader, writer, options, report, plain, told); });
    outcome = Settle(outcome, reader, writer, twice ? &first : nullptr);
    reader.Close();
    // Only a copy of a whole drawing may take the output's name. A stream
    // cannot be taken back: it gets the rest of what was read.
    const bool keepCopy = CopyWritten(outcome, report) ||
                          (writer.IsDirect() && (outcome == FixOutcome::UnexpectedEnd ||
                                                 outcome == FixOutcome::NoEntitiesSection));
    if (keepCopy && !writer.Commit()) return FixOutcome::OutputWriteFailed;
    return outcome;
}

// The pass, with the system's reason for a file it could not use.
FixOutcome RunPass(const PassFile& input, const PassFile& output, const FixOptions& options,
                   FixReport& report, bool plain, ShapeListener* listener,
                   GroupListener* groups = nullptr) {
    ClearFileError();
    const FixOutcome outcome = RunPassOnce(input, output, options, report, plain, listener, groups);
    using File = FixReport::File;
    File failed = File::None;
    if (outcome == FixOutcome::InputOpenFailed || outcome == FixOutcome::InputReadFailed)
        failed = File::Input;
    if (outcome == FixOutcome::OutputOpenFailed || outcome == FixOutcome::OutputWriteFailed)
        failed = File::Output;
    if (failed != File::None && LastFileError().Kind != FileFault::None) {
        report.FailedFile = failed;
        report.Failure = LastFileError();
    }
    return outcome;
}

} // namespace

FixOutcome RunCorrectionPass(const PassFile& input, const PassFile& output,
                             const FixOptions& options, FixReport& report) {
    return RunPass(input, output, options, report, false, nullptr);
}

FixOutcome RunCorrectionPass(const PassFile& input, const PassFile& output,
                             const FixOptions& options, FixReport& report, ShapeListener* shapes) {
    return RunPass(input, output, options, report, false, shapes);
}

FixOutcome RunWatchedPass(const PassFile& input, const PassFile& output, const FixOptions& options,
                          FixReport& report, GroupListener& groups) {
    return RunPass(input, output, options, report, false, nullptr, &groups);
}

FixOutcome RunPlainCorrectionPass(const PassFile& input, const PassFile& output,
                                  const FixOptions& options, FixReport& report) {
    return RunPass(input, output, options, report, true, nullptr);
}

FixOutcome RunCorrectionPass(const std::string& inputPath, const std::string& outputPath,
                             const FixOptions& options) {
    FixReport report;
    return RunCorrectionPass(PassFile(inputPath), PassFile(outputPath), options, report);
}

bool CopyWritten(FixOutcome outcome, const FixReport& report) {
    return OutputWritten(outcome) &&
           (outcome != FixOutcome::NoEntitiesSection || report.ReachedEndOfFile);
}

std::string StatusText(FixOutcome outcome, const FixReport& report) {
    if (outcome == FixOutcome::BadGroupCode && report.BadCodeLine != 0)
        return "Неверный код группы в строке " + std::to_string(report.BadCodeLine) + " файла DXF";
    return std::string(StatusText(outcome));
}

} // namespace tarvilo
