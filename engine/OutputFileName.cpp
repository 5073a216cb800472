#include "engine/CorrectionPass.h"

#include "common/Text.h"

namespace tarvilo {

std::string MakeOutputFileName(std::string_view inputPath) {
    // "/" as well as "\" and ":", so that the copy always lands in the
    // input's own folder on every system.
    const std::size_t nameAt = FileNameStart(inputPath);
    std::string_view name = inputPath.substr(nameAt);

    // Four characters come off the name, as a rule ".dxf". A UTF-8 name is
    // cut between characters, never inside one; a shorter name keeps them all.
    std::size_t end = StartOfLastCharacters(name, 4);
    if (end == std::string_view::npos) end = name.size();

    std::string output(inputPath.substr(0, nameAt));
    output.append(name.substr(0, end));
    output += "_fix.dxf";
    return output;
}

} // namespace tarvilo
