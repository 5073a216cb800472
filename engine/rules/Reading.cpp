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

bool ReadsAsPairs(std::string_view start, bool wholeInput) {
    std::string_view previous;
    bool first = true;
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
        if (line == "SECTION") return !first && previous != "  0";
        previous = line;
        first = false;
    }
    return false;
}

} // namespace tarvilo
