// The one reader of shapes: hears the groups the pass walks and turns each
// entity into its shape, once, for the listeners. It also knows which end a
// value about to be written belongs to, so that the ends a keep policy
// names are written as read.
#pragma once

#include "engine/FixOptions.h"
#include "engine/Shapes.h"
#include "engine/rules/GroupListener.h"
#include "engine/shapes/KeepPolicy.h"

#include <array>
#include <string>
#include <vector>

namespace tarvilo {

class ShapeReader final : public GroupListener {
  public:
    // `keep`, when given, names the ends to write as read.
    ShapeReader(const FixOptions& options, const KeepPolicy* keep = nullptr);

    // Listeners are told in the order they were added; at most two.
    void Listen(ShapeListener& listener);

    void BeginEntity(std::string_view type) override;
    void Group(int code, std::string_view read, std::string_view written) override;
    void EndEntity(bool removed) override;
    void PointDropped() override;
    bool KeepsValue(int code) override;
    bool KeepsVertex(std::size_t vertex) override;
    bool Satisfied() const override;

    // Tells the listeners what is still open (an R12 polyline whose SEQEND
    // never came), once the pass has walked everything.
    void Finish();

    // The ends written as read, each counted once.
    std::uint64_t EndsKept() const { return EndsKept_; }

  private:
    // Where a value's texts are kept until its shape is told: in the reader's
    // own strings, so that they outlive the pass's buffers.
    struct Slot {
        std::string Read, Written;
    };
    void Take(ShapeValue& value, Slot& slot, std::string_view read, std::string_view written);
    void StartEntity(ShapeKind kind, std::string_view type);
    void OwnGroup(int code, std::string_view read, std::string_view written);
    bool Keeps(int code) const;
    void PointGroup(int code, std::string_view read, std::string_view written);
    void VertexGroup(int code, std::string_view read, std::string_view written);
    void SplineGroup(int code, std::string_view read, std::string_view written);
    void StandWhereRounded(ShapePoint& point, Slot (&slots)[3]);
    void OpenVertex();
    void CloseVertex();
    void EndSequence();
    void FinishEntity(bool removed);
    void TellEntity();
    void FindEnds();
    void PolylineEnds();
    void CurveEnds();
    void SplineEnds();
    bool Corrected(ShapeKind kind) const;
    int PlacesOf(ShapeKind kind) const;
    std::size_t VertexOfValue(int code, bool& known) const;

    FixOptions Options_;
    const KeepPolicy* Keep_;
    std::size_t KeepAt_ = 0;
    KeepPolicy::Key LastKept_;
    std::uint64_t EndsKept_ = 0;
    ShapeListener* Listeners_[2] = {nullptr, nullptr};
    std::size_t ListenerCount_ = 0;
    // A listener wants every value read as a number, and every group kept.
    bool Eager_ = false;

    EntityShape Shape_;
    std::string TypeText_;
    std::uint32_t Entity_ = 0; // entities begun, VERTEXes and SEQENDs too
    std::uint32_t Owner_ = 0;  // the entity whose shape is being read
    std::uint32_t Blocks_ = 0;
    std::uint32_t Space_ = 0;
    bool InBlock_ = false;
    // The texts of First, Second, Flags, Elevation, Normal and the values
    // by code, and which value codes hold one.
    Slot Points_[2][3];
    Slot Flags_, Elevation_, Normal_[3], Name_;
    std::array<Slot, 100> Values_;
    std::vector<int> Touched_;

    // The vertex being read, and the last one the copy keeps, in two
    // buffers that take turns: a kept vertex's texts stay while the next is
    // read. A copy of the first vertex, where an outline starts.
    struct VertexBuffer {
        VertexShape Shape;
        Slot Point[3], Bulge, Widths[2], Flags;
    };
    VertexBuffer Buffers_[2];
    int Current_ = 0; // the buffer the open vertex is read into
    int Kept_ = -1;   // the buffer of the last vertex kept, or none
    VertexShape& Open() { return Buffers_[Current_].Shape; }
    const VertexShape& Open() const { return Buffers_[Current_].Shape; }
    bool VertexOpen_ = false;
    bool VertexDropped_ = false;
    ShapePoint FirstVertex_;
    Slot FirstSlots_[3];
    // A spline's first and last control and fit points.
    ShapePoint SplinePoints_[4]; // first control, last control, first fit, last fit
    Slot SplineSlots_[4][2];
    bool SplineSeen_[4] = {false, false, false, false};
    bool LineDropped_ = false;

    // An R12 polyline's VERTEXes come as entities of their own after it, or
    // held inside it as groups (0, "VERTEX").
    bool InSequence_ = false;
    bool InVertex_ = false; // the groups are a VERTEX's, not the POLYLINE's own
    bool SequenceRemoved_ = false;
    bool EndHeld_ = false; // its SEQEND came inside the POLYLINE, held with it
    enum class Part { Own, Vertex, End } Part_ = Part::Own;
};

} // namespace tarvilo
