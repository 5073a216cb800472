// The errors that cross from one part of the program to another: the engine
// raises them, the command-line tool and the window show their messages.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace tarvilo {

// The general error: carries a message meant for the user, shown as it stands.
class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// A text that had to be read as a whole number and was not one. The
// message names the part that failed; whoever knows more adds the whole
// value, the line of the drawing it stands on (from 1) and the drawing.
class EConvertError : public Exception {
  public:
    using Exception::Exception;

    std::string Value;
    std::uint64_t Line = 0; // 0 while unknown
    std::string File;
};

// Raises EConvertError with the message "'<text>' is not a valid integer
// value", for `text` read out of `value` (the whole value, when known).
[[noreturn]] void ThrowNotAnInteger(std::string_view text, std::string_view value = {});

} // namespace tarvilo
