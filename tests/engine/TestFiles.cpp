/*
 * Gives tests real files to run passes on. RunOn writes its input into a scratch folder, runs the
 * pass there, makes sure the input is unchanged and reads the copy back before the folder goes.
 * Files are handled in binary, so line ends are compared exactly as written.
 */
#include "TestFiles.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarvilo::test {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvilo-test-XXXXXX").string();
    // mkdtemp puts the chosen name over the X's in place, so the root is taken from `pattern` only
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Root_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(Root_, ignored);
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as an empty text, not as an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string WithCrLf(std::string_view lfText) {
    std::string out;
    for (char c : lfText) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

PassResult RunOn(std::string_view input, const FixOptions& options) {
    ScratchDir dir;
    WriteFile(dir.Path("in.dxf"), input);
    FixOutcome outcome = RunCorrectionPass(dir.Path("in.dxf"), dir.Path("in_fix.dxf"), options);
    if (ReadFile(dir.Path("in.dxf")) != input)
        throw std::runtime_error("the pass changed its input");
    return {outcome, ReadFile(dir.Path("in_fix.dxf"))};
}

} // namespace tarvilo::test
