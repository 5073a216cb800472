// What became of a picture of a correction, as a kind, and its words. The
// picture's writer returns the kind; the caller, who knows the path, asks
// here for the sentence in the user's language, or in English for scripts.
#pragma once

#include "words/Catalogue.h"

#include <string>
#include <string_view>

namespace tarvilo::words {

enum class PreviewOutcome {
    Written,
    CannotCreate, // the file could not be made
    CannotWrite,  // a write or the last step of making the file whole failed
};

// Why the picture at `path` was not written ("cannot write PATH"), for the
// JSON report and inside the line below; empty when it was written.
std::string PreviewFailure(PreviewOutcome outcome, std::string_view path, Language language);

// The line that tells it: "preview not written: cannot write PATH".
std::string PreviewErrorText(PreviewOutcome outcome, std::string_view path, Language language);

} // namespace tarvilo::words
