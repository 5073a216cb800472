// Whether rounding opened the joints of a drawing's outlines. Cutting
// software follows an outline from one entity to the next and stops where
// two ends no longer meet: an end of a corrected entity that met another
// entity's end in the input, and is apart from it in the copy, is a joint
// the rounding opened. It also counts the segments rounding shrank to a
// point. It hears the pass as an observer, and holds the ends it meets up
// to a limit, past which the pass need not tell it anything more.
#pragma once

#include "engine/ChangeReport.h"
#include "engine/FixOptions.h"
#include "engine/PassObserver.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvilo {

class JointCheck final : public PassObserver {
  public:
    // Ends held at most, each with its coordinates as read and as written:
    // under 2 MiB. A cutting drawing has a few thousand; past this the
    // check covers the first part of a drawing only, and the pass goes on
    // at full speed without it.
    static constexpr std::size_t DefaultEndLimit = 16384;
    // Two ends meet when neither coordinate differs by more than this.
    static constexpr double Tolerance = 1e-9;

    explicit JointCheck(const FixOptions& options, std::size_t endLimit = DefaultEndLimit);

    void BeginEntity(std::string_view type) override;
    void Group(int code, std::string_view read, std::string_view written) override;
    void EndEntity(bool removed) override;
    bool Satisfied() const override { return Full_; }
    bool KeepsValue(int code) override;
    bool KeepsVertex(std::size_t vertex) override;
    void PointDropped() override;

    // An end of an entity: the entity's number among those told, and the
    // end's place in it (a line's start 0 and end 1, a polyline's vertex).
    struct EndKey {
        std::uint32_t Entity = 0;
        std::uint32_t Vertex = 0;
        auto operator<=>(const EndKey&) const = default;
    };
    // After Finish: the ends of corrected entities joined, directly or
    // through other corrected ends, to an end of an entity the pass does
    // not round. Written as read, they keep those joints closed.
    std::vector<EndKey> EndsToKeep() const;
    // Told the same drawing again: the values of these ends are kept as
    // read (KeepsValue), and counted into the report's JointsKept.
    void KeepEnds(std::vector<EndKey> ends) { Keep_ = std::move(ends); }

    // The joints among the ends held, into the report's joint fields.
    void Finish(FixReport& report);
    // Where the joints Finish found opened in the entities section: the end
    // rounding moved, as written; the first MaxOpenedAt of them.
    static constexpr std::size_t MaxOpenedAt = 10000;
    const std::vector<std::array<double, 2>>& OpenedAt() const { return OpenedAt_; }

  private:
    enum class Kind { Other, Line, Polyline, R12, Arc, Ellipse, Spline };

    // A point of the entity being told: its coordinates as read and as
    // written, kept as text, read as numbers only when they are needed.
    struct Point {
        std::string Texts[4]; // X read, Y read, X written, Y written
        bool Seen[2] = {false, false};
        mutable double In[2] = {0, 0};
        mutable double Out[2] = {0, 0};
        mutable bool Parsed = false;
        mutable bool Readable = false;

        void Clear() { Seen[0] = Seen[1] = Parsed = false; }
        bool Whole() const { return Seen[0] && Seen[1]; }
        void Take(int axis, std::string_view read, std::string_view written);
        // Written as the read texts rounded to `places`.
        void Round(int places);
        // Reads the numbers; false when a coordinate is none.
        bool Numbers() const;
    };
    struct End {
        double In[2] = {0, 0};
        double Out[2] = {0, 0};
        std::uint32_t Entity = 0;
        std::uint32_t Space = 0; // 0 for the entities section, else the block
        std::uint32_t Texts = 0; // where its texts start in Arena_
        std::uint32_t Vertex = 0;
        bool Computed = false;  // an arc's end: no text of its own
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

    static bool Meet(const double (&a)[2], const double (&b)[2]);
    // Rounding made the segment from `a` to `b` a point.
    static bool ShrunkToPoint(const Point& a, const Point& b);
    void StartEntity(Kind kind);
    void SplineGroup(int code, std::string_view read, std::string_view written);
    void AddArcEnds();
    void AddEllipseEnds();
    std::string GapText(const Widest& widest) const;
    void VertexGroup(int code, std::string_view read, std::string_view written);
    void CloseVertex();
    void EndSequence();
    void EndOutline(bool corrected);
    End* NewEnd();
    void AddEnd(const Point& point, std::size_t vertex);
    void AddComputedEnd(double x, double y);
    void FinishEntity(bool removed);
    // Whether the entity being told is one the pass rounds.
    bool Corrected() const;
    // An entity's own coordinates (arcs, light polylines) into the world's.
    void ToWorld(double& x, double& y) const;
    std::string_view TextOf(std::uint32_t at, int which) const;

    FixOptions Options_;
    std::size_t Limit_;
    bool Full_ = false;
    std::vector<End> Ends_;
    std::string Arena_; // the texts of the ends: each a length byte, then the text
    std::uint64_t ZeroLength_ = 0;
    std::vector<std::array<double, 2>> OpenedAt_;
    // The ends met in the input, as pairs of places in Ends_ once sorted,
    // gathered for EndsToKeep.
    std::vector<std::array<std::uint32_t, 2>> Joined_;
    std::vector<EndKey> Keep_;
    std::size_t KeepAt_ = 0; // the first of Keep_ not behind the entity told
    EndKey LastKept_;        // the end whose values were kept last
    std::uint64_t KeptEnds_ = 0;

    // The entity being told.
    Kind Kind_ = Kind::Other;
    std::uint32_t Entity_ = 0;
    std::uint32_t Owner_ = 0; // the entity whose ends are being told: an R12 polyline's
    std::uint32_t Space_ = 0;
    std::uint32_t Blocks_ = 0;
    int Flags_ = 0;
    double Normal_[3] = {0, 0, 1};
    double Values_[5] = {0, 0, 0, 0, 0}; // an arc's or ellipse's 40, 41, 42, 50, 51
    bool HasValue_[5] = {false, false, false, false, false};
    Point Points_[2];    // a line's ends, an arc's centre, an ellipse's centre and axis
    Point First_, Last_; // a polyline's first and last vertex, a spline's points
    Point FirstFit_, LastFit_;
    // A polyline's vertex being told and the one before it, in turn.
    Point Walked_[2];
    int Newest_ = 0;
    const Point& LastVertex() const { return Walked_[Newest_ ^ 1]; }
    bool VertexOpen_ = false;
    bool VertexDropped_ = false; // the open vertex is left out of the copy
    bool LineDropped_ = false;   // the LINE is left out, made a point
    std::size_t Vertices_ = 0;
    std::uint64_t EntityZeroLength_ = 0;
    // An R12 polyline's VERTEXes come as entities of their own after it.
    bool InSequence_ = false;
    bool SequenceRemoved_ = false;
    bool SequenceCorrected_ = false;
    bool InVertex_ = false; // told a VERTEX's groups, not the POLYLINE's own
    bool EndHeld_ = false;  // its SEQEND came inside the POLYLINE, held with it
    enum class Part { Own, Vertex, End } Part_ = Part::Own;
};

// The exact distance between two decimal numbers written as text ("0.004"),
// or, for a text in another form, the distance of their values with fifteen
// significant digits.
std::string DecimalDistance(std::string_view a, std::string_view b);

} // namespace tarvilo
