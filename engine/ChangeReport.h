// What one correction pass did, counted as it goes: plain data, which
// words/ tells in sentences.
#pragma once

#include "engine/DecimalRounding.h"
#include "engine/FileError.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvilo {

struct FixReport {
    // The entities of the corrected section, by kind.
    std::uint64_t Polylines = 0;
    std::uint64_t Lines = 0;
    std::uint64_t OtherEntities = 0;
    // Coordinate values handed to the rounding: those whose number it
    // changed, and those it kept (1.5 written as 1.50 counts here).
    std::uint64_t ValuesRounded = 0;
    std::uint64_t ValuesExact = 0;
    std::uint64_t ClosedRemoved = 0;
    // The removed ones by shape: circles, and other outlines.
    std::uint64_t ClosedRemovedCircles = 0;
    std::uint64_t ClosedRemovedOther = 0;
    // Closed polylines kept because they are no circles (CirclesOnly).
    std::uint64_t ClosedKept = 0;
    // POLYLINE entities (each with its VERTEXes and SEQEND) of the entities
    // section, and of the block definitions when those are corrected; and
    // the entities between each BLOCK and its ENDBLK, a POLYLINE's VERTEXes
    // and SEQEND counted with it when POLYLINEs are corrected, else apart.
    // Counted whatever the options, apart from those above; the Left ones
    // are those the options left as they are (0 when corrected), which a
    // user is told of.
    std::uint64_t R12Polylines = 0;
    std::uint64_t BlockEntities = 0;
    std::uint64_t LeftR12Polylines = 0;
    std::uint64_t LeftBlockEntities = 0;
    // Polylines with no flag line at all, kept as the open ones they are.
    std::uint64_t PolylinesWithoutFlag = 0;
    // The largest change of any rounded value, exact, as "0.0049"; empty
    // when no value changed.
    std::string LargestChange;
    // Joints that rounding opened: an end of a corrected entity met another
    // entity's end in the drawing (within 1e-9) and is apart from it in the
    // copy. The largest gap is the larger of the X and Y distances of the
    // ends written, exact ("0.004"), empty when none opened. Segments
    // rounding shrank to a point. Whether the check saw the whole drawing:
    // false when it held as many ends as it may and stopped there.
    std::uint64_t JointsOpened = 0;
    std::string LargestGap;
    // Where the first of them opened in the entities section (at most
    // JointCheck::MaxOpenedAt): the end rounding moved, as written.
    std::vector<std::array<double, 2>> OpenedAt;
    std::uint64_t ZeroLengthMade = 0;
    bool JointsChecked = true;
    // Ends written as read to keep their joints closed (KeepJoints), and
    // the LINEs and vertices dropped because rounding made them a point
    // (DropZeroLength).
    std::uint64_t JointsKept = 0;
    std::uint64_t ZeroLengthDropped = 0;
    // The header's $INSUNITS, or -1 when the drawing declares none.
    int Units = -1;
    // Whether the drawing's group codes were read as code/value pairs (they
    // are not right-justified) rather than line by line.
    bool ReadAsPairs = false;
    // The line, from 1, whose group code is no integer (BadGroupCode).
    std::uint64_t BadCodeLine = 0;
    // The pass read the drawing's EOF, the end of a whole drawing.
    bool ReachedEndOfFile = false;
    // The copy replaced an older output but could not take over its
    // permission bits or owner.
    bool PermissionsLost = false;
    // Which file a pass could not open, read, write or replace, and why the
    // system said so; None when the pass did not end so, or the system gave
    // no reason (an output that is the input).
    enum class File { None, Input, Output };
    File FailedFile = File::None;
    FileError Failure;
};

// True when the drawing says its numbers are not millimetres, so that "0,01"
// means a hundredth of something else.
bool UnitsAreNotMillimetres(const FixReport& report);

// Counts the values and keeps the largest change exactly, while most values
// cost one comparison: a change can only be the new largest when its bound
// passes the largest so far.
class ChangeTracker {
  public:
    explicit ChangeTracker(FixReport& report) : Report_(report) {}

    // A value the fast rounding took, with what it did.
    void Note(const RoundingEffect& effect, std::string_view value, int places) {
        // Counted without a branch: whether a value changes is the data's whim.
        Report_.ValuesRounded += effect.Changed;
        Report_.ValuesExact += !effect.Changed;
        if (effect.Bound > LargestFloor_) Consider(value, places);
    }
    // A value the general rounding took: its change is found in full.
    void NoteExactly(std::string_view value, int places);

  private:
    void Consider(std::string_view value, int places);
    void Update(const std::string& digits);

    FixReport& Report_;
    std::uint32_t LargestFloor_ = 0; // the largest change in 0.00001 units, rounded down
    std::string Scratch_;
};

} // namespace tarvilo
