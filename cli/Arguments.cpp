/*
 * Turns the argument list into a Command in one pass from left to right, stopping at the first
 * mistake. ParseArguments sorts each argument into input or option; an Option splits an option
 * from its value and shares the loop's index, so the loop skips a value taken from the next
 * argument. ReadOption tries the table of switches first, then the options with values. Rules
 * about the command as a whole wait for CheckCommand. When a Message comes back, the Command may
 * already hold what earlier arguments set.
 */
#include "cli/Arguments.h"

#include "cli/Platform.h"
#include "engine/FileHandle.h"

#include <string_view>

namespace cli {

namespace {

// The option in arguments[at]. "--name=value" is accepted as well as
// "--name value"; a value taken from the next argument moves `at` past it.
class Option {
  public:
    Option(const std::vector<std::string>& arguments, std::size_t& at)
        : Arguments_(arguments), At_(at), Written_(arguments[at]), Name_(Written_) {
        // Only double-dash options split, at the first "=": "--output=a=b" gives the name
        // "--output" and the value "a=b", while "-o=a" stays one name that no option matches.
        if (!Written_.starts_with("--")) return;
        if (std::size_t eq = Written_.find('='); eq != std::string_view::npos) {
            Name_ = Written_.substr(0, eq);
            Inline_ = Written_.substr(eq + 1);
            HasInline_ = true;
        }
    }

    std::string_view Written() const { return Written_; }
    std::string_view Name() const { return Name_; }

    // False when the option has no value: it ends the command line.
    bool TakeValue(std::string_view& value) {
        // Set before a value is looked for, so ValueLeftOver reports only options that never asked
        // for one.
        TookValue_ = true;
        if (HasInline_) {
            value = Inline_;
            return true;
        }
        if (At_ + 1 >= Arguments_.size()) return false;
        // The next argument is taken whatever it looks like: "-o --quiet" names an output called
        // "--quiet".
        value = Arguments_[++At_];
        return true;
    }

    // "--name=value" given to an option that takes no value.
    bool ValueLeftOver() const { return HasInline_ && !TookValue_; }

  private:
    const std::vector<std::string>& Arguments_;
    std::size_t& At_;
    // The views point into the strings of Arguments_, which must stay unchanged while an Option is
    // in use.
    std::string_view Written_;
    std::string_view Name_;
    std::string_view Inline_;
    bool HasInline_ = false;
    bool TookValue_ = false;
};

// The options that take no value, and what each sets.
struct Switch {
    std::string_view Name;
    void (*Set)(Command&);
};

constexpr Switch Switches[] = {
    {"-h", [](Command& c) { c.Help = true; }},
    {"--help", [](Command& c) { c.Help = true; }},
    {"--version", [](Command& c) { c.Version = true; }},
    {"--no-r12-polylines", [](Command& c) { c.Options.FixR12Polylines = false; }},
    {"--blocks", [](Command& c) { c.Options.FixBlocks = true; }},
    {"--keep-joints", [](Command& c) { c.Options.KeepJoints = true; }},
    {"--drop-zero-length", [](Command& c) { c.Options.DropZeroLength = true; }},
    {"--delete-circles",
     [](Command& c) {
         // Both fields are set here and by --delete-closed, so the later of the two wins whole;
         // --keep-closed clears DeleteClosed alone.
         c.Options.DeleteClosed = true;
         c.Options.CirclesOnly = true;
     }},
    {"--no-polylines", [](Command& c) { c.Options.FixPolylines = false; }},
    {"--no-lines", [](Command& c) { c.Options.FixLines = false; }},
    {"--delete-closed",
     [](Command& c) {
         c.Options.DeleteClosed = true;
         c.Options.CirclesOnly = false;
     }},
    {"--keep-closed", [](Command& c) { c.Options.DeleteClosed = false; }},
    {"-q", [](Command& c) { c.Quiet = true; }},
    {"--quiet", [](Command& c) { c.Quiet = true; }},
};

bool ParsePlaces(std::string_view text, int& places) {
    // One digit leaves no room for signs, spaces or overflow: "2" gives 2, while "0", "4", "02"
    // and an empty value fail and leave places as it was.
    if (text.size() != 1 || text[0] < '1' || text[0] > '3') return false;
    places = text[0] - '0';
    return true;
}

// --polylines, --lines or --r12-polylines and its number of places.
std::optional<Message> ReadPlaces(Option& option, tarvilo::FixOptions& o) {
    const std::string_view name = option.Name();
    std::string_view value;
    if (!option.TakeValue(value)) return Message{Msg::NeedsPlaces, {std::string(name)}};
    const bool r12 = name == "--r12-polylines";
    const bool polylines = name == "--polylines";
    int& places = r12 ? o.R12Places : polylines ? o.PolylinePlaces : o.LinePlaces;
    // The number is checked before the fix is turned on, so a bad value changes neither; a good
    // one turns the fix on again after an earlier "--no-" switch.
    if (!ParsePlaces(value, places))
        return Message{Msg::PlacesOutOfRange, {std::string(name), std::string(value)}};
    (r12 ? o.FixR12Polylines : polylines ? o.FixPolylines : o.FixLines) = true;
    return std::nullopt;
}

// Any option but "--": returns what is wrong with it, if anything.
std::optional<Message> ReadOption(Option& option, Command& command) {
    const std::string_view name = option.Name();
    for (const Switch& known : Switches) {
        if (name == known.Name) {
            // A switch is set even when written "--quiet=yes"; ParseArguments then finds the
            // untaken value and returns TakesNoValue.
            known.Set(command);
            return std::nullopt;
        }
    }
    std::string_view value;
    if (name == "--polylines" || name == "--lines" || name == "--r12-polylines") {
        return ReadPlaces(option, command.Options);
    } else if (name == "-o" || name == "--output") {
        // "--output=" does carry a value, but an empty Output would mean that none was named.
        if (!option.TakeValue(value) || value.empty()) return Message{Msg::OutputNeedsPath};
        command.Output = value;
    } else if (name == "--preview") {
        if (!option.TakeValue(value) || value.empty()) return Message{Msg::PreviewNeedsPath};
        if (value == StandardStreamName) return Message{Msg::PreviewNotStandardOutput};
        command.Preview = value;
    } else if (name == "--report") {
        if (!option.TakeValue(value)) return Message{Msg::ReportNeedsForm};
        if (value != "json") return Message{Msg::ReportFormUnknown, {std::string(value)}};
        command.Json = true;
    } else {
        return Message{Msg::UnknownOption, {std::string(option.Written())}};
    }
    return std::nullopt;
}

// What is wrong with the command as a whole, once every argument is read.
std::optional<Message> CheckCommand(const Command& command) {
    // Help and version need no input, yet a mistake in any single argument has already been
    // returned by now.
    if (command.Help || command.Version) return std::nullopt;
    if (command.Inputs.empty()) return Message{Msg::NoInput};
    // A pipe or a device, even named by a path (/dev/stdin, a FIFO), gives
    // its bytes once: refused before anything is opened.
    for (const std::string& input : command.Inputs)
        if (command.Options.KeepJoints &&
            (input == StandardStreamName || tarvilo::NamesStream(input)))
            return Message{Msg::KeepJointsNeedsFile};
    // Inputs are counted after InputsNamedBy, so one pattern that matches two files counts as two.
    if (!command.Output.empty() && command.Inputs.size() != 1)
        return Message{Msg::OutputWithOneInput};
    return std::nullopt;
}

} // namespace

std::optional<Message> ParseArguments(const std::vector<std::string>& arguments, Command& command) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view arg = arguments[i];
        // An empty argument counts as an input, and testing for it first keeps arg[0] within the
        // text.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == StandardStreamName) {
            for (std::string& input : InputsNamedBy(arguments[i]))
                command.Inputs.push_back(std::move(input));
            continue;
        }
        Option option(arguments, i);
        if (option.Name() == "--")
            optionsEnded = true;
        else if (std::optional<Message> wrong = ReadOption(option, command))
            return wrong;
        // Comes after ReadOption, so a complaint about the option itself goes first; "--=x" ends
        // up here too, its name being "--".
        if (option.ValueLeftOver()) return Message{Msg::TakesNoValue, {std::string(option.Name())}};
    }
    return CheckCommand(command);
}

} // namespace cli
