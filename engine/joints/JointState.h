// The joint check's own state, apart from its header: the ends it holds
// and the vertices it compares.
#pragma once

#include "engine/joints/JointCheck.h"

#include <array>
#include <string>
#include <vector>

namespace tarvilo {

struct JointCheck::State {
    struct End {
        double In[2] = {0, 0};
        double Out[2] = {0, 0};
        std::uint32_t Entity = 0;
        std::uint32_t Space = 0;
        std::uint32_t Texts = 0; // where its texts start in Arena
        std::uint32_t Vertex = 0;
        bool Computed = false;  // an end worked out: no text of its own
        bool Mirrored = false;  // its X is the negated X of its texts
        bool Corrected = false; // of an entity the pass rounds
    };
    // The opened joint whose gap is the widest so far.
    struct Widest {
        const End* A = nullptr;
        const End* B = nullptr;
        int Axis = 0;
        double Gap = 0;
        void Consider(const End& a, const End& b);
    };

    explicit State(const FixOptions& options, std::size_t limit) : Options(options), Limit(limit) {}

    static bool Meet(const double (&a)[2], const double (&b)[2]);
    static bool ShrunkToPoint(const ShapePoint& a, const ShapePoint& b);
    void AddEnd(const EntityShape& entity, const ShapeEnd& end);
    std::string GapText(const Widest& widest) const;
    std::string_view TextOf(std::uint32_t at, int which) const;

    FixOptions Options;
    std::size_t Limit;
    bool Full = false;
    bool Gathering = false; // the joints met are gathered for EndsToKeep
    std::vector<End> Ends;
    std::string Arena; // the texts of the ends: each a length byte, then the text
    std::uint64_t ZeroLength = 0;
    // The ends met in the input, as pairs of places in Ends once sorted,
    // gathered for EndsToKeep.
    std::vector<std::array<std::uint32_t, 2>> Joined;

    // The segments of the polyline being told that rounding shrank to a
    // point.
    std::uint64_t EntityZeroLength = 0;
};

} // namespace tarvilo
