#include "cli/Arguments.h"

#include "cli/Platform.h"
#include "engine/FileHandle.h"

#include <string_view>

namespace cli {

namespace {

bool ParsePlaces(std::string_view text, int& places) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '3') return false;
    places = text[0] - '0';
    return true;
}

} // namespace

std::optional<Message> ParseArguments(const std::vector<std::string>& arguments, Command& command) {
    bool optionsEnded = false;
    const std::size_t count = arguments.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view arg = arguments[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == StandardStreamName) {
            for (std::string& input : InputsNamedBy(arguments[i]))
                command.Inputs.push_back(std::move(input));
            continue;
        }
        // "--name=value" is accepted as well as "--name value".
        std::string_view name = arg;
        std::string_view inlineValue;
        bool hasInline = false;
        if (arg.starts_with("--")) {
            if (std::size_t eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
                hasInline = true;
            }
        }
        bool takesValue = false;
        auto takeValue = [&](std::string_view& value) {
            takesValue = true;
            if (hasInline) {
                value = inlineValue;
                return true;
            }
            if (i + 1 >= count) return false;
            value = arguments[++i];
            return true;
        };
        std::string_view value;
        if (name == "--") {
            optionsEnded = true;
        } else if (name == "-h" || name == "--help") {
            command.Help = true;
        } else if (name == "--version") {
            command.Version = true;
        } else if (name == "--polylines" || name == "--lines" || name == "--r12-polylines") {
            if (!takeValue(value)) return Message{Msg::NeedsPlaces, {std::string(name)}};
            tarvilo::FixOptions& o = command.Options;
            const bool r12 = name == "--r12-polylines";
            const bool polylines = name == "--polylines";
            int& places = r12 ? o.R12Places : polylines ? o.PolylinePlaces : o.LinePlaces;
            if (!ParsePlaces(value, places))
                return Message{Msg::PlacesOutOfRange, {std::string(name), std::string(value)}};
            (r12 ? o.FixR12Polylines : polylines ? o.FixPolylines : o.FixLines) = true;
        } else if (name == "--no-r12-polylines") {
            command.Options.FixR12Polylines = false;
        } else if (name == "--blocks") {
            command.Options.FixBlocks = true;
        } else if (name == "--keep-joints") {
            command.Options.KeepJoints = true;
        } else if (name == "--drop-zero-length") {
            command.Options.DropZeroLength = true;
        } else if (name == "--delete-circles") {
            command.Options.DeleteClosed = true;
            command.Options.CirclesOnly = true;
        } else if (name == "--no-polylines") {
            command.Options.FixPolylines = false;
        } else if (name == "--no-lines") {
            command.Options.FixLines = false;
        } else if (name == "--delete-closed") {
            command.Options.DeleteClosed = true;
            command.Options.CirclesOnly = false;
        } else if (name == "--keep-closed") {
            command.Options.DeleteClosed = false;
        } else if (name == "-o" || name == "--output") {
            if (!takeValue(value) || value.empty()) return Message{Msg::OutputNeedsPath};
            command.Output = value;
        } else if (name == "--preview") {
            if (!takeValue(value) || value.empty()) return Message{Msg::PreviewNeedsPath};
            if (value == StandardStreamName) return Message{Msg::PreviewNotStandardOutput};
            command.Preview = value;
        } else if (name == "-q" || name == "--quiet") {
            command.Quiet = true;
        } else if (name == "--report") {
            if (!takeValue(value)) return Message{Msg::ReportNeedsForm};
            if (value != "json") return Message{Msg::ReportFormUnknown, {std::string(value)}};
            command.Json = true;
        } else {
            return Message{Msg::UnknownOption, {std::string(arg)}};
        }
        if (hasInline && !takesValue) return Message{Msg::TakesNoValue, {std::string(name)}};
    }
    if (command.Help || command.Version) return std::nullopt;
    if (command.Inputs.empty()) return Message{Msg::NoInput};
    // A pipe or a device, even named by a path (/dev/stdin, a FIFO), gives
    // its bytes once: refused before anything is opened.
    for (const std::string& input : command.Inputs)
        if (command.Options.KeepJoints &&
            (input == StandardStreamName || tarvilo::NamesStream(input)))
            return Message{Msg::KeepJointsNeedsFile};
    if (!command.Output.empty() && command.Inputs.size() != 1)
        return Message{Msg::OutputWithOneInput};
    return std::nullopt;
}

} // namespace cli
