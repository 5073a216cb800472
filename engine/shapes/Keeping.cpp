// Which end a value about to be written belongs to, and whether the keep
// policy keeps it.
#include "engine/DxfNames.h"
#include "engine/shapes/ShapeReader.h"

namespace tarvilo {

bool ShapeReader::KeepsVertex(std::size_t vertex) {
    if (Keep_ == nullptr || !Shape_.Head.Corrected) return false;
    return Keep_->Keeps({Owner_, static_cast<std::uint32_t>(vertex)}, KeepAt_);
}

// The vertex a value about to be written belongs to, asked before the
// value is told: an LWPOLYLINE's 10 opens the next vertex, its 20 and 30
// belong to the open one; an R12 polyline's VERTEX is its own; a line's
// start is 0 and its end 1.
std::size_t ShapeReader::VertexOfValue(int code, bool& known) const {
    known = true;
    switch (Shape_.Head.Kind) {
    case ShapeKind::Line:
        known = code % 10 == 0 || code % 10 == 1;
        return static_cast<std::size_t>(code % 10);
    case ShapeKind::Polyline:
        known =
            code == dxf::FirstX || (VertexOpen_ && (code == dxf::FirstY || code == dxf::FirstZ));
        return code == dxf::FirstX && VertexOpen_ ? Open().Index + 1
               : VertexOpen_                      ? Open().Index
                                                  : Shape_.Vertices;
    case ShapeKind::R12Polyline:
        known = InVertex_ && VertexOpen_ &&
                (code == dxf::FirstX || code == dxf::FirstY || code == dxf::FirstZ);
        return Open().Index;
    default:
        known = false;
        return 0;
    }
}

bool ShapeReader::KeepsValue(int code) {
    if (Keep_ == nullptr || !Shape_.Head.Corrected) return false;
    bool known = false;
    const std::size_t vertex = VertexOfValue(code, known);
    if (!known || !KeepsVertex(vertex)) return false;
    const KeepPolicy::Key key{Owner_, static_cast<std::uint32_t>(vertex)};
    if (EndsKept_ == 0 || key != LastKept_) ++EndsKept_;
    LastKept_ = key;
    return true;
}

} // namespace tarvilo
