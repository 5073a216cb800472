// The entities of block definitions a pass copies as they are, counted from
// the lines going by: the report tells how many the options left
// uncorrected, with no walk of their own, and the copy is not touched.
#pragma once

#include "engine/DxfNames.h"
#include "engine/rules/Reading.h"

#include <cstdint>
#include <string_view>

namespace tarvilo {

class BlockTally {
  public:
    // Whether the lines are to be looked at: the blocks are copied, not
    // walked, and their section has not ended yet.
    bool Active() const { return Active_; }
    // `sequencesApart`: a POLYLINE's VERTEXes and SEQEND are counted as
    // entities of their own, as the walk of the blocks counts them unless
    // it corrects the POLYLINEs.
    void Start(bool sequencesApart) {
        Active_ = true;
        SequencesApart_ = sequencesApart;
    }

    // One line of the line reading, where every line is tested on its own.
    // Only codes 0 and 2 matter: most lines are looked at once and passed.
    [[gnu::always_inline]] void Line(std::string_view line, std::uint64_t& count) {
        const bool matters = line.size() == 3 && line[0] == ' ' && line[1] == ' ' &&
                             (line[2] == '0' || line[2] == '2');
        if (Code_ == NotACode && !matters) return;
        const int code = Code_;
        Code_ = matters ? line[2] - '0' : NotACode;
        if (code != NotACode) Pair(code, line, count);
    }

    // The value of a pair whose code was read (0 or 2 matter).
    void Pair(int code, std::string_view value, std::uint64_t& count) {
        if (code == dxf::NameCode) {
            if (Opened_ && dxf::Reads(value, dxf::Blocks)) InSection_ = true;
            Opened_ = false;
            return;
        }
        if (code != EndCode) return;
        Opened_ = dxf::Reads(value, dxf::Section);
        if (InSection_) Type(value, count);
    }

  private:
    void Type(std::string_view type, std::uint64_t& count) {
        const bool inSequence = Sequence_;
        Sequence_ =
            dxf::Reads(type, dxf::R12Polyline) || (inSequence && dxf::Reads(type, dxf::Vertex));
        if (dxf::Reads(type, dxf::SectionEnd)) {
            Active_ = InSection_ = InBlock_ = false;
        } else if (dxf::Reads(type, dxf::Block) || dxf::Reads(type, dxf::BlockEnd)) {
            InBlock_ = dxf::Reads(type, dxf::Block);
        } else if (InBlock_ &&
                   (SequencesApart_ || !inSequence ||
                    !(dxf::Reads(type, dxf::Vertex) || dxf::Reads(type, dxf::SequenceEnd)))) {
            ++count;
        }
    }

    bool Active_ = false;
    bool InSection_ = false;
    bool InBlock_ = false;
    bool Opened_ = false; // the pair before was (0, SECTION)
    bool SequencesApart_ = false;
    bool Sequence_ = false; // after a POLYLINE, or a VERTEX of one
    int Code_ = NotACode;   // the line reading's code line before, if any
};

} // namespace tarvilo
