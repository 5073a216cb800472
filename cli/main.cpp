// tarvilo-cli: the correction pass from a shell, for batch work.
#include "engine/CorrectionPass.h"
#include "engine/Exception.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int ExitCompleted = 0;
constexpr int ExitSomeFailed = 1;
constexpr int ExitUsage = 2;

constexpr const char* Usage =
    "Usage: tarvilo-cli [OPTIONS] INPUT...\n"
    "Write a corrected copy of each DXF drawing INPUT beside it: plan.dxf -> plan_fix.dxf.\n"
    "Coordinates are rounded on their decimal text; the input is never changed.\n"
    "\n"
    "Options:\n"
    "  --polylines N      round LWPOLYLINE coordinates to N places, N = 1, 2 or 3 (default: 2)\n"
    "  --no-polylines     leave LWPOLYLINE entities as they are\n"
    "  --lines N          round LINE coordinates to N places, N = 1, 2 or 3\n"
    "  --no-lines         leave LINE entities as they are (default)\n"
    "  --delete-closed    remove closed LWPOLYLINEs, flag line \"     1\" (default)\n"
    "  --keep-closed      keep closed LWPOLYLINEs\n"
    "  -o, --output PATH  write to PATH instead (only with exactly one INPUT)\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Each input gets one line, \"<input>: <status>\": on standard output when the copy\n"
    "is complete, on standard error otherwise.\n"
    "Exit status: 0 all inputs completed, 1 any did not, 2 usage error.\n";

struct Command {
    tarvilo::FixOptions Options;
    std::string Output;
    std::vector<std::string> Inputs;
    bool Help = false;
    bool Version = false;
};

int UsageError(const std::string& reason) {
    std::fprintf(stderr, "tarvilo-cli: %s\nTry 'tarvilo-cli --help' for more information.\n",
                 reason.c_str());
    return ExitUsage;
}

bool ParsePlaces(std::string_view text, int& places) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '3') return false;
    places = text[0] - '0';
    return true;
}

// Returns an empty string on success, or the reason the arguments are wrong.
std::string ParseArguments(int argc, char** argv, Command& command) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            command.Inputs.emplace_back(arg);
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
        auto takeValue = [&](std::string_view& value) {
            if (hasInline) {
                value = inlineValue;
                return true;
            }
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        std::string_view value;
        if (name == "--") {
            optionsEnded = true;
        } else if (name == "-h" || name == "--help") {
            command.Help = true;
        } else if (name == "--version") {
            command.Version = true;
        } else if (name == "--polylines" || name == "--lines") {
            if (!takeValue(value)) return std::string(name) + " needs a number of places";
            bool polylines = name == "--polylines";
            int& places = polylines ? command.Options.PolylinePlaces : command.Options.LinePlaces;
            if (!ParsePlaces(value, places))
                return std::string(name) + " takes 1, 2 or 3, not '" + std::string(value) + "'";
            (polylines ? command.Options.FixPolylines : command.Options.FixLines) = true;
        } else if (name == "--no-polylines") {
            command.Options.FixPolylines = false;
        } else if (name == "--no-lines") {
            command.Options.FixLines = false;
        } else if (name == "--delete-closed") {
            command.Options.DeleteClosed = true;
        } else if (name == "--keep-closed") {
            command.Options.DeleteClosed = false;
        } else if (name == "-o" || name == "--output") {
            if (!takeValue(value) || value.empty()) return "-o needs a path";
            command.Output = value;
        } else {
            return "unknown option '" + std::string(arg) + "'";
        }
        if (hasInline && name != "--polylines" && name != "--lines" && name != "--output")
            return "option '" + std::string(name) + "' takes no value";
    }
    if (command.Help || command.Version) return {};
    if (command.Inputs.empty()) return "no input file";
    if (!command.Output.empty() && command.Inputs.size() != 1)
        return "-o can be used with exactly one input";
    return {};
}

// Runs one input; true when its copy is complete.
bool CorrectOne(const std::string& input, const std::string& output,
                const tarvilo::FixOptions& options) {
    try {
        tarvilo::FixOutcome outcome = tarvilo::RunCorrectionPass(input, output, options);
        std::string_view status = tarvilo::StatusText(outcome);
        bool completed = outcome == tarvilo::FixOutcome::Completed;
        std::fprintf(completed ? stdout : stderr, "%s: %.*s\n", input.c_str(),
                     static_cast<int>(status.size()), status.data());
        return completed;
    } catch (const tarvilo::Exception& error) {
        // Shown as the window's error box shows it: a full stop is added
        // after a message that does not end in punctuation.
        std::string message = error.Message;
        if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
        std::fprintf(stderr, "%s: %s\n", input.c_str(), message.c_str());
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    Command command;
    if (std::string reason = ParseArguments(argc, argv, command); !reason.empty())
        return UsageError(reason);
    if (command.Help) {
        std::fputs(Usage, stdout);
        return ExitCompleted;
    }
    if (command.Version) {
        std::printf("tarvilo-cli %s\n", TARVILO_VERSION);
        return ExitCompleted;
    }
    bool allCompleted = true;
    for (const std::string& input : command.Inputs) {
        std::string output =
            command.Output.empty() ? tarvilo::MakeOutputFileName(input) : command.Output;
        allCompleted = CorrectOne(input, output, command.Options) && allCompleted;
        std::fflush(stdout);
    }
    return allCompleted ? ExitCompleted : ExitSomeFailed;
}
