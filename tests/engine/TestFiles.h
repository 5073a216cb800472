// Scratch files for tests that run real passes.
#pragma once

#include "engine/CorrectionPass.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tarvilo::test {

// A fresh folder, removed with everything in it when the object goes.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string Path(std::string_view name) const { return (Root_ / name).string(); }

  private:
    std::filesystem::path Root_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);

// Turns every LF into CR LF: how the tool writes each line.
std::string WithCrLf(std::string_view lfText);

// Runs a pass on `input` in a scratch folder and reads the output back.
struct PassResult {
    FixOutcome Outcome;
    std::string Output;
};
PassResult RunOn(std::string_view input, const FixOptions& options = {});

} // namespace tarvilo::test
