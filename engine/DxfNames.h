// The words and group codes of the DXF form that the pass, the entity rules
// and the picture compare with: each written once, under a name that says
// what it is. A marker matches a whole line, byte for byte.
#pragma once

#include <cstring>
#include <string_view>

namespace tarvilo::dxf {

// Whether `line` reads `word`, written out so that it is inlined where it
// runs once an entity: a call to compare them costs more than the test.
[[gnu::always_inline]] inline bool Reads(std::string_view line, std::string_view word) {
    return line.size() == word.size() && std::memcmp(line.data(), word.data(), word.size()) == 0;
}

// The value of code 0 that opens a section; its name follows under code 2.
inline constexpr std::string_view Section = "SECTION";
// The name of the section whose entities are corrected.
inline constexpr std::string_view Entities = "ENTITIES";
// The value of code 0 that closes a section.
inline constexpr std::string_view SectionEnd = "ENDSEC";
// The value of code 0 that ends the drawing; nothing after it is copied.
inline constexpr std::string_view EndOfFile = "EOF";
// The entity type of a lightweight polyline, whose vertices are rounded.
inline constexpr std::string_view Polyline = "LWPOLYLINE";
// The entity type of a straight line, whose two ends are rounded.
inline constexpr std::string_view Line = "LINE";
// The entity type of a polyline of the older form: its vertices follow as
// VERTEX entities, and SEQEND ends them.
inline constexpr std::string_view R12Polyline = "POLYLINE";
inline constexpr std::string_view Vertex = "VERTEX";
inline constexpr std::string_view SequenceEnd = "SEQEND";
// The section of block definitions, each from a BLOCK entity to its ENDBLK.
inline constexpr std::string_view Blocks = "BLOCKS";
inline constexpr std::string_view Block = "BLOCK";
inline constexpr std::string_view BlockEnd = "ENDBLK";
// The header variable whose value (code 70) names the drawing's units.
inline constexpr std::string_view UnitsVariable = "$INSUNITS";

// Starts an entity and ends the one before; opens and closes sections.
inline constexpr int StartCode = 0;
// The name of a section, right after its opening code 0.
inline constexpr int NameCode = 2;
// The name of a header variable; its value follows under its own code.
inline constexpr int VariableCode = 9;
// A polyline vertex's X, Y; a line's start X, Y, Z.
inline constexpr int FirstX = 10, FirstY = 20, FirstZ = 30;
// A line's end X, Y, Z.
inline constexpr int SecondX = 11, SecondY = 21, SecondZ = 31;
// A polyline's elevation: the height of its plane along its extrusion.
inline constexpr int ElevationCode = 38;
// The bulge of the segment after a polyline vertex: tan(angle / 4) of its arc.
inline constexpr int BulgeCode = 42;
// A polyline's constant width, rounded like its vertices.
inline constexpr int ConstantWidthCode = 43;
// The number of an LWPOLYLINE's vertices.
inline constexpr int VertexCountCode = 90;
// A polyline's flags; a header variable's whole-number value.
inline constexpr int FlagsCode = 70;
// The extrusion direction's X, Y, Z: the normal of an entity's own plane.
inline constexpr int ExtrusionX = 210, ExtrusionY = 220, ExtrusionZ = 230;

// The bit of a polyline's flags that joins its last vertex to its first.
inline constexpr int ClosedBit = 1;
// The bits of a POLYLINE's flags that make it a mesh, whose closed bit
// closes a direction of the mesh rather than an outline.
inline constexpr int MeshBits = 16 | 64;

} // namespace tarvilo::dxf
