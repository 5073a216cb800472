// Whether rounding opened the joints of a drawing's outlines. Cutting
// software follows an outline from one entity to the next and stops where
// two ends no longer meet: an end of a corrected entity that met another
// entity's end in the input, and is apart from it in the copy, is a joint
// the rounding opened. It also counts the segments rounding shrank to a
// point. It listens to the shapes a pass reads, and holds the ends it
// meets up to a limit, past which it needs to be told nothing more.
#pragma once

#include "engine/ChangeReport.h"
#include "engine/FixOptions.h"
#include "engine/Shapes.h"
#include "engine/shapes/KeepPolicy.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace tarvilo {

class JointCheck final : public ShapeListener {
  public:
    // Ends held at most, each with its coordinates as read and as written:
    // under 2 MiB. A cutting drawing has a few thousand; past this the
    // check covers the first part of a drawing only, and the pass goes on
    // at full speed without it.
    static constexpr std::size_t DefaultEndLimit = 16384;
    // Two ends meet when neither coordinate differs by more than this.
    static constexpr double Tolerance = 1e-9;
    // Where opened joints are noted, at most (FixReport::OpenedAt).
    static constexpr std::size_t MaxOpenedAt = 10000;

    explicit JointCheck(const FixOptions& options, std::size_t endLimit = DefaultEndLimit);
    ~JointCheck() override;
    JointCheck(const JointCheck&) = delete;
    JointCheck& operator=(const JointCheck&) = delete;

    void Vertex(const EntityShape& entity, const VertexShape& vertex) override;
    void Entity(const EntityShape& entity) override;
    bool Satisfied() const override;

    // Has Finish gather the joints met, for EndsToKeep: the first of the
    // two readings that keeping joints takes.
    void GatherEndsToKeep();
    // The joints among the ends held, into the report's joint fields and
    // OpenedAt.
    void Finish(FixReport& report);
    // After Finish: the ends of corrected entities joined, directly or
    // through other corrected ends, to an end of an entity the pass does
    // not round. Written as read, they keep those joints closed.
    KeepPolicy EndsToKeep() const;

  private:
    struct State;
    std::unique_ptr<State> S_;
};

} // namespace tarvilo
