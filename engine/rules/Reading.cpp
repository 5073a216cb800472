#include "engine/rules/Reading.h"

#include "common/Text.h"

namespace tarvilo {

int PairReading::CodeWithBlanks(std::string_view line) {
    std::string_view digits = TrimBlanks(line);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    // DXF's codes have at most four digits; leading zeros are allowed.
    if (digits.empty() || digits.size() > 9) return BadCode;
    int value = 0;
    for (char c : digits) {
        const unsigned d = static_cast<unsigned char>(c - '0');
        if (d > 9) return BadCode;
        value = value * 10 + static_cast<int>(d);
    }
    return negative ? -value : value;
}

bool PairReading::IsClosedFlag(std::string_view value) {
    return TrimBlanks(value) == "1";
}

namespace {

// A code line as the line reading knows it: right-justified in three
// characters ("  0", " 10", "100"), or a code of four digits as it stands
// ("1001").
bool IsRightJustified(std::string_view line) {
    const std::string_view digits = TrimBlanks(line);
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return false;
    if (digits.data() + digits.size() != line.data() + line.size()) return false;
    return line.size() == (digits.size() < 3 ? 3 : digits.size());
}

} // namespace

bool ReadsAsPairs(std::string_view start, bool wholeInput) {
    bool atCode = true;
    int code = NotACode;
    bool sectionOpened = false; // the pair before was (0, SECTION)
    bool sawSection = false;
    bool otherForm = false;
    int entityStarts = -1; // code 0 lines since (2, ENTITIES); -1 before it
    while (!start.empty()) {
        std::size_t nl = start.find('\n');
        std::string_view line = start.substr(0, nl);
        if (nl == std::string_view::npos) {
            // The bytes after the last line feed are a line only when the
            // input ends there.
            if (!wholeInput) break;
            start = {};
        } else {
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            start.remove_prefix(nl + 1);
        }
        if (atCode) {
            code = PairReading::CodeOf(line);
            // Where the start cannot be read as pairs, the codes before
            // decide: right-justified ones keep the line reading, others
            // have the pair reading say where the drawing breaks.
            if (code == BadCode) break;
            // The first entity of ENTITIES ends where the second starts.
            if (code == EndCode && entityStarts >= 0 && ++entityStarts == 2) break;
            otherForm = otherForm || !IsRightJustified(line);
        } else {
            if (sectionOpened && code == dxf::NameCode && line == dxf::Entities) entityStarts = 0;
            sectionOpened = code == EndCode && line == dxf::Section;
            sawSection = sawSection || sectionOpened;
        }
        atCode = !atCode;
    }
    return otherForm && sawSection;
}

} // namespace tarvilo
