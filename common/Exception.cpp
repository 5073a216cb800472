#include "common/Exception.h"

namespace tarvilo {

void ThrowNotAnInteger(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 32);
    message += '\'';
    message += text;
    message += "' is not a valid integer value";
    throw EConvertError(std::move(message));
}

} // namespace tarvilo
