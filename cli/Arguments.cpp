#include "cli/Arguments.h"

#include "cli/Platform.h"

#include <string_view>

namespace cli {

const char* const Usage =
    "Usage: tarvilo-cli [OPTIONS] INPUT...\n"
    "Write a corrected copy of each DXF drawing INPUT beside it: plan.dxf -> plan_fix.dxf.\n"
    "Coordinates are rounded on their decimal text; the input is never changed.\n"
    "\n"
    "Options:\n"
    "  --polylines N      round LWPOLYLINE coordinates to N places, N = 1, 2 or 3 (default: 2)\n"
    "  --no-polylines     leave LWPOLYLINE entities as they are\n"
    "  --lines N          round LINE coordinates to N places, N = 1, 2 or 3\n"
    "  --no-lines         leave LINE entities as they are (default)\n"
    "  --delete-closed    remove closed polylines: LWPOLYLINEs whose flag line is\n"
    "                     \"     1\", part outlines too (default)\n"
    "  --delete-circles   remove only the closed polylines that are circles\n"
    "  --keep-closed      keep closed polylines\n"
    "  --r12-polylines N  round POLYLINE/VERTEX coordinates to N places and remove\n"
    "                     closed POLYLINEs as above, N = 1, 2 or 3\n"
    "  --no-r12-polylines leave POLYLINE entities as they are (default)\n"
    "  --blocks           correct the entities of block definitions as well\n"
    "  -o, --output PATH  write to PATH instead (only with exactly one INPUT);\n"
    "                     \"-\" writes to standard output\n"
    "  -q, --quiet        print the status line only, without the summary of changes\n"
    "  --report json      print one JSON object per input instead of the lines\n"
    "  --preview PATH     also draw what the copy changed as an SVG picture: PATH is\n"
    "                     the picture's file, or a folder that takes NAME_fix.svg for\n"
    "                     each input (a folder with several inputs)\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "An INPUT of \"-\" is read from standard input and written to standard output.\n"
    "Each input gets a status line, \"<input>: <status>\", and a summary of what was\n"
    "changed: on standard output when the copy is complete, on standard error\n"
    "otherwise, and always on standard error when the drawing goes to standard output.\n"
    "A drawing whose units are not millimetres gets a warning on standard error.\n"
    "Exit status: 0 all inputs completed, 1 any did not, 2 usage error.\n";

namespace {

bool ParsePlaces(std::string_view text, int& places) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '3') return false;
    places = text[0] - '0';
    return true;
}

} // namespace

std::string ParseArguments(const std::vector<std::string>& arguments, Command& command) {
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
            if (!takeValue(value)) return std::string(name) + " needs a number of places";
            tarvilo::FixOptions& o = command.Options;
            const bool r12 = name == "--r12-polylines";
            const bool polylines = name == "--polylines";
            int& places = r12 ? o.R12Places : polylines ? o.PolylinePlaces : o.LinePlaces;
            if (!ParsePlaces(value, places))
                return std::string(name) + " takes 1, 2 or 3, not '" + std::string(value) + "'";
            (r12 ? o.FixR12Polylines : polylines ? o.FixPolylines : o.FixLines) = true;
        } else if (name == "--no-r12-polylines") {
            command.Options.FixR12Polylines = false;
        } else if (name == "--blocks") {
            command.Options.FixBlocks = true;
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
            if (!takeValue(value) || value.empty()) return "-o needs a path";
            command.Output = value;
        } else if (name == "--preview") {
            if (!takeValue(value) || value.empty()) return "--preview needs a file or a folder";
            if (value == StandardStreamName)
                return "--preview takes a file or a folder, not standard output";
            command.Preview = value;
        } else if (name == "-q" || name == "--quiet") {
            command.Quiet = true;
        } else if (name == "--report") {
            if (!takeValue(value)) return "--report needs a form: json";
            if (value != "json") return "--report takes json, not '" + std::string(value) + "'";
            command.Json = true;
        } else {
            return "unknown option '" + std::string(arg) + "'";
        }
        if (hasInline && !takesValue) return "option '" + std::string(name) + "' takes no value";
    }
    if (command.Help || command.Version) return {};
    if (command.Inputs.empty()) return "no input file";
    if (!command.Output.empty() && command.Inputs.size() != 1)
        return "-o can be used with exactly one input";
    return {};
}

} // namespace cli
