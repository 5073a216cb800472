#include "engine/JointCheck.h"

#include "engine/DxfNames.h"
#include "engine/rules/PolylineShape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace tarvilo {

namespace {

bool ReadValue(std::string_view text, double& value) {
    return ReadShapeNumber(text, false, value);
}

// A whole number among blanks, or 0.
int FlagsOf(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
        if (value > 1'000'000) break;
    }
    return value;
}

// Two values written at the same places are the same number only when their
// texts are the same, or both are zero with a sign or none.
bool SameWritten(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (!a.empty() && (a[0] == '-' || a[0] == '+')) a.remove_prefix(1);
    if (!b.empty() && (b[0] == '-' || b[0] == '+')) b.remove_prefix(1);
    return a == b && a.find_first_not_of("0.") == std::string_view::npos;
}

} // namespace

bool JointCheck::Meet(const double (&a)[2], const double (&b)[2]) {
    return std::fabs(a[0] - b[0]) <= Tolerance && std::fabs(a[1] - b[1]) <= Tolerance;
}

JointCheck::JointCheck(const FixOptions& options, std::size_t endLimit)
    : Options_(options), Limit_(endLimit) {}

void JointCheck::Point::Take(int axis, std::string_view read, std::string_view written) {
    Texts[axis].assign(read);
    Texts[axis + 2].assign(written);
    Seen[axis] = true;
    Parsed = false;
}

void JointCheck::Point::Round(int places) {
    for (int axis = 0; axis < 2; ++axis)
        if (Seen[axis]) Texts[axis + 2] = RoundDecimalText(Texts[axis], places);
    Parsed = false;
}

bool JointCheck::Point::Numbers() const {
    if (!Parsed) {
        Parsed = true;
        Readable = Whole() && ReadValue(Texts[0], In[0]) && ReadValue(Texts[1], In[1]) &&
                   ReadValue(Texts[2], Out[0]) && ReadValue(Texts[3], Out[1]);
    }
    return Readable;
}

// Only the texts written are compared for most segments: the numbers are
// read when the two ends are written alike.
bool JointCheck::ShrunkToPoint(const Point& a, const Point& b) {
    return SameWritten(a.Texts[2], b.Texts[2]) && SameWritten(a.Texts[3], b.Texts[3]) &&
           a.Numbers() && b.Numbers() && !Meet(a.In, b.In);
}

void JointCheck::StartEntity(Kind kind) {
    Kind_ = kind;
    Flags_ = 0;
    Normal_[0] = Normal_[1] = 0;
    Normal_[2] = 1;
    std::fill(std::begin(HasValue_), std::end(HasValue_), false);
    for (Point* p : {&Points_[0], &Points_[1], &First_, &Last_, &FirstFit_, &LastFit_, &Walked_[0],
                     &Walked_[1]})
        p->Clear();
    VertexOpen_ = VertexDropped_ = LineDropped_ = false;
    Vertices_ = 0;
    EntityZeroLength_ = 0;
}

void JointCheck::BeginEntity(std::string_view type) {
    if (Full_) return;
    ++Entity_;
    const bool vertex = dxf::Reads(type, dxf::Vertex);
    const bool end = dxf::Reads(type, dxf::SequenceEnd);
    if (InSequence_ && !vertex && !end) EndSequence(); // its SEQEND is missing
    if (InSequence_) {
        Part_ = vertex ? Part::Vertex : Part::End;
        InVertex_ = vertex;
        if (vertex) CloseVertex();
        return;
    }
    Part_ = Part::Own;
    Owner_ = Entity_;
    if (dxf::Reads(type, dxf::Block)) {
        Space_ = ++Blocks_;
    } else if (dxf::Reads(type, dxf::BlockEnd)) {
        Space_ = 0;
    }
    Kind kind = Kind::Other;
    if (dxf::Reads(type, dxf::Line))
        kind = Kind::Line;
    else if (dxf::Reads(type, dxf::Polyline))
        kind = Kind::Polyline;
    else if (dxf::Reads(type, dxf::R12Polyline))
        kind = Kind::R12;
    else if (dxf::Reads(type, "ARC"))
        kind = Kind::Arc;
    else if (dxf::Reads(type, "ELLIPSE"))
        kind = Kind::Ellipse;
    else if (dxf::Reads(type, "SPLINE"))
        kind = Kind::Spline;
    StartEntity(kind);
    if (kind == Kind::R12) {
        InSequence_ = true;
        InVertex_ = false;
        EndHeld_ = false;
        SequenceRemoved_ = false;
        SequenceCorrected_ = Options_.FixR12Polylines;
    }
}

// A polyline's vertex groups: 10 starts a vertex, 20 gives its Y.
void JointCheck::VertexGroup(int code, std::string_view read, std::string_view written) {
    if (code == dxf::FirstX) {
        CloseVertex();
        Walked_[Newest_].Clear();
        Walked_[Newest_].Take(0, read, written);
        VertexOpen_ = true;
    } else if (code == dxf::FirstY && VertexOpen_) {
        Walked_[Newest_].Take(1, read, written);
    }
}

// The vertex told last is whole: it ends a segment from the one kept
// before. One left out of the copy ends none, and the one before stays the
// last kept; as the first, it is still where the outline starts.
void JointCheck::CloseVertex() {
    if (!VertexOpen_) return;
    VertexOpen_ = false;
    const bool dropped = VertexDropped_;
    VertexDropped_ = false;
    if (++Vertices_ == 1) {
        First_ = Walked_[Newest_];
    } else if (!dropped && Corrected() && LastVertex().Whole() && Walked_[Newest_].Whole() &&
               ShrunkToPoint(LastVertex(), Walked_[Newest_])) {
        ++EntityZeroLength_;
    }
    if (!dropped) Newest_ ^= 1;
}

// What is left out as a point stands where rounding would have put it: its
// groups were told as read.
void JointCheck::PointDropped() {
    if (Full_) return;
    if (Kind_ == Kind::Line) {
        LineDropped_ = true;
        for (Point& end : Points_)
            end.Round(Options_.LinePlaces);
    } else if (VertexOpen_) {
        VertexDropped_ = true;
        Walked_[Newest_].Round(Kind_ == Kind::R12 ? Options_.R12Places : Options_.PolylinePlaces);
    }
}

void JointCheck::Group(int code, std::string_view read, std::string_view written) {
    if (Full_) return;
    if (code == 0) {
        // A VERTEX or SEQEND held inside its POLYLINE.
        if (Kind_ == Kind::R12 && InSequence_) {
            CloseVertex();
            InVertex_ = dxf::Reads(read, dxf::Vertex);
            EndHeld_ = EndHeld_ || dxf::Reads(read, dxf::SequenceEnd);
        }
        return;
    }
    if (code >= 210 && code <= 230 && code % 10 == 0 && !InVertex_) {
        double value = 0;
        if (ReadValue(read, value)) Normal_[(code - 210) / 10] = value;
        return;
    }
    const auto value = [&](int slot) { HasValue_[slot] = ReadValue(read, Values_[slot]); };
    switch (Kind_) {
    case Kind::Line:
        if (code == 10 || code == 20) Points_[0].Take(code == 20, read, written);
        if (code == 11 || code == 21) Points_[1].Take(code == 21, read, written);
        break;
    case Kind::Polyline:
        if (code == dxf::FlagsCode)
            Flags_ = FlagsOf(read);
        else
            VertexGroup(code, read, written);
        break;
    case Kind::R12:
        if (InVertex_)
            VertexGroup(code, read, written);
        else if (code == dxf::FlagsCode && Part_ == Part::Own)
            Flags_ = FlagsOf(read);
        break;
    case Kind::Arc:
        if (code == 10 || code == 20) Points_[0].Take(code == 20, read, written);
        if (code == 40) value(0);
        if (code == 50) value(3);
        if (code == 51) value(4);
        break;
    case Kind::Ellipse:
        if (code == 10 || code == 20) Points_[0].Take(code == 20, read, written);
        if (code == 11 || code == 21) Points_[1].Take(code == 21, read, written);
        if (code >= 40 && code <= 42) value(code - 40);
        break;
    case Kind::Spline:
        if (code == dxf::FlagsCode)
            Flags_ = FlagsOf(read);
        else
            SplineGroup(code, read, written);
        break;
    case Kind::Other:
        break;
    }
}

// A spline's control points (10, 20) and fit points (11, 21): the first
// and the last of each are its possible ends.
void JointCheck::SplineGroup(int code, std::string_view read, std::string_view written) {
    const bool fit = code == 11 || code == 21;
    Point& first = fit ? FirstFit_ : First_;
    Point& last = fit ? LastFit_ : Last_;
    if (code == 10 || code == 11) {
        if (!first.Seen[0]) {
            first.Take(0, read, written);
        } else {
            last.Clear();
            last.Take(0, read, written);
        }
    } else if (code == 20 || code == 21) {
        (last.Seen[0] ? last : first).Take(1, read, written);
    }
}

void JointCheck::EndEntity(bool removed) {
    if (Full_) return;
    if (InSequence_) {
        if (Part_ == Part::Own) {
            SequenceRemoved_ = removed;
            if (EndHeld_) EndSequence();
        } else if (Part_ == Part::Vertex) {
            CloseVertex();
            InVertex_ = false;
        } else {
            EndSequence();
        }
        return;
    }
    FinishEntity(removed);
}

void JointCheck::EndSequence() {
    InSequence_ = false;
    InVertex_ = false;
    CloseVertex();
    // A mesh's vertices make faces, no outline.
    if (SequenceRemoved_ || (Flags_ & dxf::MeshBits) != 0) return;
    EndOutline(SequenceCorrected_);
}

// A polyline whose vertices are all told: a closed one has one segment
// more, from the last vertex back to the first (two vertices make two
// segments, bulged), an open one has its two ends.
void JointCheck::EndOutline(bool corrected) {
    if ((Flags_ & dxf::ClosedBit) != 0) {
        if (corrected && Vertices_ >= 2 && ShrunkToPoint(LastVertex(), First_)) ++EntityZeroLength_;
    } else if (Vertices_ != 0) {
        AddEnd(First_, 0);
        if (Vertices_ > 1) AddEnd(LastVertex(), Vertices_ - 1);
    }
    if (corrected) ZeroLength_ += EntityZeroLength_;
}

void JointCheck::FinishEntity(bool removed) {
    // A LINE left out as a point still stands where its neighbours meet.
    if (removed && !LineDropped_) return;
    switch (Kind_) {
    case Kind::Line:
        if (!LineDropped_ && Options_.FixLines && Points_[0].Whole() && Points_[1].Whole() &&
            ShrunkToPoint(Points_[0], Points_[1]))
            ++ZeroLength_;
        AddEnd(Points_[0], 0);
        AddEnd(Points_[1], 1);
        break;
    case Kind::Polyline:
        CloseVertex();
        EndOutline(Options_.FixPolylines);
        break;
    case Kind::Arc:
        AddArcEnds();
        break;
    case Kind::Ellipse:
        AddEllipseEnds();
        break;
    case Kind::Spline:
        // Closed or periodic: no ends.
        if ((Flags_ & 3) != 0) break;
        if (First_.Whole()) {
            AddEnd(First_, 0);
            AddEnd(Last_.Whole() ? Last_ : First_, 1);
        } else if (FirstFit_.Whole()) {
            AddEnd(FirstFit_, 0);
            AddEnd(LastFit_.Whole() ? LastFit_ : FirstFit_, 1);
        }
        break;
    default:
        break;
    }
}

// An arc's ends, from its centre, radius and angles (degrees).
void JointCheck::AddArcEnds() {
    if (!Points_[0].Numbers() || !HasValue_[0] || !HasValue_[3] || !HasValue_[4]) return;
    const double r = Values_[0];
    for (const double degrees : {Values_[3], Values_[4]}) {
        const double a = degrees * std::numbers::pi / 180;
        double x = Points_[0].In[0] + r * std::cos(a);
        double y = Points_[0].In[1] + r * std::sin(a);
        ToWorld(x, y);
        AddComputedEnd(x, y);
    }
}

// An elliptic arc's ends, from its centre, major axis, ratio and
// parameters; a whole ellipse has none.
void JointCheck::AddEllipseEnds() {
    if (!Points_[0].Numbers() || !Points_[1].Numbers() || !HasValue_[0]) return;
    const double from = HasValue_[1] ? Values_[1] : 0;
    const double to = HasValue_[2] ? Values_[2] : 2 * std::numbers::pi;
    if (std::fabs(std::fabs(to - from) - 2 * std::numbers::pi) <= 1e-9 || to == from) return;
    // The minor axis: the major one turned a quarter about the normal.
    const double mx = Points_[1].In[0];
    const double my = Points_[1].In[1];
    const double turn = Normal_[2] < 0 ? -1 : 1;
    const double ratio = Values_[0];
    for (const double t : {from, to}) {
        const double x = Points_[0].In[0] + mx * std::cos(t) - turn * my * ratio * std::sin(t);
        const double y = Points_[0].In[1] + my * std::cos(t) + turn * mx * ratio * std::sin(t);
        AddComputedEnd(x, y);
    }
}

// The arbitrary axis of DXF: an entity's own X and Y in the plane normal to
// its extrusion, turned onto the world's X and Y.
void JointCheck::ToWorld(double& x, double& y) const {
    const double n[3] = {Normal_[0], Normal_[1], Normal_[2]};
    if (n[0] == 0 && n[1] == 0) {
        if (n[2] < 0) x = -x;
        return;
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double nx = n[0] / length, ny = n[1] / length, nz = n[2] / length;
    double ax[3];
    if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) {
        ax[0] = nz, ax[1] = 0, ax[2] = -nx; // (0, 1, 0) x N
    } else {
        ax[0] = -ny, ax[1] = nx, ax[2] = 0; // (0, 0, 1) x N
    }
    const double al = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
    for (double& c : ax)
        c /= al;
    const double ay[3] = {ny * ax[2] - nz * ax[1], nz * ax[0] - nx * ax[2],
                          nx * ax[1] - ny * ax[0]};
    const double wx = x * ax[0] + y * ay[0];
    const double wy = x * ax[1] + y * ay[1];
    x = wx;
    y = wy;
}

bool JointCheck::Corrected() const {
    switch (Kind_) {
    case Kind::Line:
        return Options_.FixLines;
    case Kind::Polyline:
        return Options_.FixPolylines;
    case Kind::R12:
        return Options_.FixR12Polylines;
    default:
        return false;
    }
}

} // namespace tarvilo
