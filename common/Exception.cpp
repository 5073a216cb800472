/*
 * Builds and throws the error for text that is not an integer; Value falls back to the failed part
 * when empty.
 */
#include "common/Exception.h"

namespace tarvilo {

void ThrowNotAnInteger(std::string_view text, std::string_view value) {
    std::string message;
    message.reserve(text.size() + 32);
    message += '\'';
    message += text;
    message += "' is not a valid integer value";
    EConvertError error(std::move(message));
    error.Value = value.empty() ? text : value;
    throw error;
}

} // namespace tarvilo
