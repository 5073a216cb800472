/*
 * Keeps the largest rounding change as exact decimal text, compared digit by digit, plus a
 * truncated integer of it that lets Note skip the full comparison for smaller changes.
 */
#include "engine/ChangeReport.h"

namespace tarvilo {

namespace {

constexpr int Millimetres = 4;

// Whether `a` is a larger fraction than `b`, both as digits after "0.".
bool IsLarger(std::string_view a, std::string_view b) {
    std::size_t n = a.size() > b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The shorter one reads as zero-filled, so "05" and "050" tie and neither is larger.
        char x = i < a.size() ? a[i] : '0';
        char y = i < b.size() ? b[i] : '0';
        if (x != y) return x > y;
    }
    return false;
}

} // namespace

bool UnitsAreNotMillimetres(const FixReport& report) {
    // Units of 0 or -1 give false.
    return report.Units > 0 && report.Units != Millimetres;
}

void ChangeTracker::NoteExactly(std::string_view value, int places) {
    ChangeOfRounding(value, places, Scratch_);
    if (Scratch_.empty()) {
        ++Report_.ValuesExact;
        return;
    }
    ++Report_.ValuesRounded;
    Update(Scratch_);
}

void ChangeTracker::Consider(std::string_view value, int places) {
    ChangeOfRounding(value, places, Scratch_);
    // Note has already counted this value.
    Update(Scratch_);
}

void ChangeTracker::Update(const std::string& digits) {
    std::string_view largest = Report_.LargestChange;
    if (!largest.empty()) largest.remove_prefix(2); // "0."
    // Empty digits, from an unchanged value, also stop here.
    if (!IsLarger(digits, largest)) return;
    Report_.LargestChange = "0." + digits;
    LargestFloor_ = 0;
    // Five places, zero-filled: "0049" gives 490. Later digits are cut, so the floor never exceeds
    // the true change.
    for (std::size_t i = 0; i < 5; ++i)
        LargestFloor_ = LargestFloor_ * 10 + (i < digits.size() ? digits[i] - '0' : 0);
}

} // namespace tarvilo
