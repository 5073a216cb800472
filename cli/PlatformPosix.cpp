#include "cli/Platform.h"

#include "engine/FileHandle.h"

#include <csignal>
#include <cstdlib>

namespace cli {

namespace {

extern "C" void OnInterrupt(int signal) {
    tarvilo::RemoveUnfinishedOutput();
    // End as the signal would have ended the program, so that the shell
    // sees it was interrupted.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::vector<std::string> StartUp(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// The shell has expanded the wildcards already; what is left is a name.
std::vector<std::string> InputsNamedBy(const std::string& argument) {
    return {argument};
}

void Print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

// As POSIX orders the locale's variables for messages, without asking the
// C library, which knows a locale only once it is installed.
Language UserLanguage() {
    if (std::optional<Language> forced = ForcedLanguage(Variable("TARVILO_LANG"))) return *forced;
    return LanguageOfLocale(Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG"));
}

void RemoveUnfinishedOutputOnInterrupt() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, OnInterrupt);
}

} // namespace cli
