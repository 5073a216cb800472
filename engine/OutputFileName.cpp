#include "engine/CorrectionPass.h"

namespace tarvilo {

std::string MakeOutputFileName(std::string_view inputPath) {
    // "/" as well as "\" and ":", so that the copy always lands in the
    // input's own folder on every system.
    std::size_t separator = inputPath.find_last_of("/\\:");
    std::size_t nameAt = separator == std::string_view::npos ? 0 : separator + 1;
    std::string_view name = inputPath.substr(nameAt);

    // Four characters come off the name, as a rule ".dxf". A UTF-8 name is
    // cut between characters, never inside one.
    std::size_t end = name.size();
    int removed = 0;
    while (removed < 4 && end > 0) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            --end;
        ++removed;
    }
    if (removed < 4) end = name.size();

    std::string output(inputPath.substr(0, nameAt));
    output.append(name.substr(0, end));
    output += "_fix.dxf";
    return output;
}

} // namespace tarvilo
