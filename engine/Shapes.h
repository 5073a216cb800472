// The shapes of a drawing as a pass reads them: each entity of the sections
// it corrects turned, once, from its groups into a typed shape, with the
// coordinates as read and as written. A listener (the joint check, a
// picture) is told the shapes; none of them reads a group.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvilo {

// How a value's text reads as a number.
enum class NumberRead : std::uint8_t {
    Missing,   // the entity has no such group
    Number,    // finite, within LargestNumber
    NotFinite, // nan, inf, too large for a double, or past LargestNumber
    NoNumber,  // text that is no number, or a number too small for a double
    Unread,    // there, and not read yet: see InNumber and OutNumber
};
// Past this a number is taken as not finite: the extent of two such, or
// the square of a radius, would overflow.
inline constexpr double LargestNumber = 1e300;

// A value of a shape: its text as read and as written (the same unless the
// pass rounded it), and the number each reads as. The texts live as long
// as the call that hands them out.
struct ShapeValue {
    std::string_view Read;
    std::string_view Written;
    // The number Read reads as, when InState is Number; and Written's. Read
    // when first asked for where they were left unread (InNumber).
    mutable double In = 0;
    mutable double Out = 0;
    mutable NumberRead InState = NumberRead::Missing;
    mutable NumberRead OutState = NumberRead::Missing;

    bool Present() const { return InState != NumberRead::Missing; }
    bool Readable() const {
        return InState == NumberRead::Number && OutState == NumberRead::Number;
    }
};

// A point of a shape, X Y Z.
struct ShapePoint {
    ShapeValue Axis[3];
};

// The plane an entity's own coordinates lie in (DXF's extrusion and its
// arbitrary axis rule): a point (x, y, z) of it is at x Ax + y Ay + z N.
struct ShapePlane {
    double Ax[3] = {1, 0, 0}, Ay[3] = {0, 1, 0}, N[3] = {0, 0, 1};
    bool Level = true;     // the drawing's own plane
    bool Mirrored = false; // seen from above it is seen from below: arcs turn the other way
    // The plane of the normal (nx, ny, nz); the drawing's own for a normal
    // of no length or one that is not finite.
    static ShapePlane Of(const double normal[3]);
    // The point (x, y, z) of the plane, seen from above.
    void ToWorld(double x, double y, double z, double& wx, double& wy) const;
};

enum class ShapeKind : std::uint8_t {
    Line,
    Polyline,    // LWPOLYLINE
    R12Polyline, // POLYLINE with its VERTEXes
    Arc,
    Circle,
    Ellipse,
    Spline,
    Insert,
    Block,    // BLOCK: a block definition starts
    BlockEnd, // ENDBLK
    Other,
};

// What every shape of an entity says about it.
struct ShapeHead {
    ShapeKind Kind = ShapeKind::Other;
    std::string_view Type;    // as read
    std::uint32_t Entity = 0; // its number among the entities told, from 1; a
                              // POLYLINE's VERTEXes and SEQEND count as it
    std::uint32_t Space = 0;  // 0 in the entities section, else its block's number
    bool InBlock = false;     // inside a block definition, between BLOCK and ENDBLK
    bool Corrected = false;   // of a kind the pass rounds
    int Places = 0;           // how its kind is rounded; 0 when it is not
};

// A vertex of a polyline, of either form, in its own plane.
struct VertexShape {
    std::size_t Index = 0; // among the polyline's vertices as read, from 0
    ShapePoint Point;
    ShapeValue Bulge; // of the segment to the next vertex
    ShapeValue StartWidth, EndWidth;
    ShapeValue Flags;     // an R12 VERTEX's flags (70)
    bool Dropped = false; // rounding made it a point on its neighbour: the copy leaves it out
    // The vertex before it that the copy keeps, or null: the segment the
    // copy has up to this vertex starts there.
    const ShapePoint* PreviousKept = nullptr;
};

// Where an entity ends, in the drawing's plane, as read and as written.
struct ShapeEnd {
    double In[2] = {0, 0};
    double Out[2] = {0, 0};
    std::size_t Vertex = 0; // the end's place: a line's start 0, end 1; a polyline's vertex
    // The point whose texts give it, when they are the drawing's own
    // coordinates (a flat plane); null for an end worked out (a curve's, or
    // a polyline's in a turned plane).
    const ShapePoint* Point = nullptr;
    bool Mirrored = false; // its X is the negated X of Point (a plane seen from below)
};

// The whole shape of an entity, told when its groups are all read.
struct EntityShape {
    ShapeHead Head;
    bool Removed = false; // the copy leaves it out (a closed polyline, and its VERTEXes)
    bool Dropped = false; // a LINE the copy leaves out: rounding made it a point
    // Codes 10, 20, 30 and 11, 21, 31: a line's ends, a curve's centre and
    // an ellipse's major axis, an INSERT's point, a BLOCK's base point; an
    // R12 POLYLINE's own point (its Z the height of its plane).
    ShapePoint First, Second;
    ShapeValue Flags;     // 70
    ShapeValue Elevation; // 38: an LWPOLYLINE's height along its normal
    ShapeValue Normal[3]; // 210, 220, 230
    ShapePlane Plane;     // of Normal
    // The other values by code, 0 to 99, as written: sizes, angles, counts.
    const ShapeValue& Value(int code) const { return Values[static_cast<std::size_t>(code)]; }
    std::array<ShapeValue, 100> Values;
    std::string_view Name; // 2: an INSERT's or a BLOCK's block
    // A polyline's vertices as read (the dropped ones too); a spline's
    // control points (10, 20) and fit points (11, 21), its knots (40) and
    // weights (41), each list up to ListLimit long.
    std::size_t Vertices = 0;
    // A polyline's first vertex as read, and the last one the copy keeps;
    // null without vertices.
    const ShapePoint* FirstVertex = nullptr;
    const ShapePoint* LastKeptVertex = nullptr;
    static constexpr std::size_t ListLimit = 65536;
    std::vector<std::array<double, 2>> Controls, Fits;
    std::vector<double> Knots, Weights;
    bool ListsCut = false;         // a list went past ListLimit
    std::size_t ListNoNumbers = 0; // values of the lists that are no number
    bool ListNotFinite = false;    // a value of the lists is not finite
    // Where the entity ends: a line's ends, an open polyline's first and
    // last vertex, an arc's or elliptic arc's ends, an open spline's first
    // and last point. None for closed ones, or when a number is missing.
    std::size_t EndCount = 0;
    ShapeEnd Ends[2];
};

// Told the shapes of a pass as it reads them.
class ShapeListener {
  public:
    virtual ~ShapeListener() = default;
    // A polyline's vertex is read whole; `entity` holds what of the
    // polyline is read so far (an R12 polyline's own groups all).
    virtual void Vertex(const EntityShape& entity, const VertexShape& vertex) = 0;
    // An entity is read whole.
    virtual void Entity(const EntityShape& entity) = 0;
    // Needs to be told nothing more: the pass may go on without telling it.
    virtual bool Satisfied() const { return false; }
    // Wants every value of every shape, as written, read as a number as it
    // is told, and a spline's lists: a listener that draws the shapes. One
    // that does not (the joint check) gets the values it may need unread,
    // and reads what it asks for with InNumber and OutNumber.
    virtual bool WantsEveryNumber() const { return false; }

  protected:
    ShapeListener() = default;
    ShapeListener(const ShapeListener&) = default;
    ShapeListener& operator=(const ShapeListener&) = default;
};

// Reads a value as a number, as every listener reads it.
NumberRead ReadNumber(std::string_view text, double& value);
// Reads flags (70), a whole number among blanks; false for any other text.
bool ReadFlags(std::string_view text, int& flags);

// The number a value's text as read, or as written, reads as: the one read
// already, or read now.
inline NumberRead InNumber(const ShapeValue& value, double& number) {
    if (value.InState == NumberRead::Unread) value.InState = ReadNumber(value.Read, value.In);
    number = value.In;
    return value.InState;
}
inline NumberRead OutNumber(const ShapeValue& value, double& number) {
    if (value.OutState == NumberRead::Unread) {
        // Most values are written as read: read once.
        if (value.Written.data() == value.Read.data()) {
            double unused = 0;
            InNumber(value, unused);
            value.OutState = value.InState;
            value.Out = value.In;
        } else {
            value.OutState = ReadNumber(value.Written, value.Out);
        }
    }
    number = value.Out;
    return value.OutState;
}

} // namespace tarvilo
