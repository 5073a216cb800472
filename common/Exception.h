// The errors that cross from one part of the program to another: the engine
// raises them, the command-line tool and the window show their messages.
#pragma once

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

// A text that had to be read as a whole number and was not one.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// Raises EConvertError with the message "'<text>' is not a valid integer value".
[[noreturn]] void ThrowNotAnInteger(std::string_view text);

} // namespace tarvilo
