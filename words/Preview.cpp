/*
 * Words the outcome of writing a picture, as a bare reason or as a whole line around it.
 */
#include "words/Preview.h"

namespace tarvilo::words {

std::string PreviewFailure(PreviewOutcome outcome, std::string_view path, Language language) {
    switch (outcome) {
    case PreviewOutcome::CannotCreate:
        return Say(language, Msg::PreviewCannotCreate, {path});
    case PreviewOutcome::CannotWrite:
        return Say(language, Msg::PreviewCannotWrite, {path});
    case PreviewOutcome::Written:
        break;
    }
    return {};
}

// Meant for failures: for Written the reason is empty and nothing would follow the line's colon.
std::string PreviewErrorText(PreviewOutcome outcome, std::string_view path, Language language) {
    return Say(language, Msg::PreviewNotWritten, {PreviewFailure(outcome, path, language)});
}

} // namespace tarvilo::words
