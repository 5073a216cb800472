// The shapes a pass tells: each entity once, typed, whatever the rules did
// with its groups (held, dropped, spilled), in both readings.
#include "TestSupport.h"
#include "engine/CorrectionPass.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tarvilo {
namespace {

using test::BareCodes;
using test::Section;

// Writes down the shapes it is told, one line each: kind and space, the
// vertices as read -> written, and the ends in the drawing's plane.
class ShapeLog final : public ShapeListener {
  public:
    // Each case runs once with the flag off and once with it on, against the same expected text,
    // so asking for every number must change nothing that is told.
    explicit ShapeLog(bool every) : Every_(every) {}

    // Adds no line break, so the vertices of an entity gather in front of its " | KIND" text and
    // Entity() closes the line. The log therefore also proves the order: an entity's vertices come
    // before the entity itself.
    void Vertex(const EntityShape&, const VertexShape& vertex) override {
        Log += " v" + std::to_string(vertex.Index) + " " + Text(vertex.Point.Axis[0]) + "," +
               Text(vertex.Point.Axis[1]) + (vertex.Dropped ? " dropped" : "");
    }
    void Entity(const EntityShape& entity) override {
        // Indexed by the number of the entity's kind, so the names must stand in the order of that
        // enum; a kind added or moved there has to be added or moved here too.
        static const char* const Kinds[] = {"LINE",   "LWPOLYLINE", "POLYLINE", "ARC",
                                            "CIRCLE", "ELLIPSE",    "SPLINE",   "INSERT",
                                            "BLOCK",  "ENDBLK",     "other"};
        Log += std::string(" | ") + Kinds[static_cast<int>(entity.Head.Kind)] + " in " +
               std::to_string(entity.Head.Space) + (entity.Removed ? " removed" : "") +
               (entity.Dropped ? " dropped" : "");
        // A shape without ends, such as a whole circle or a closed polyline, has a count of zero
        // and adds nothing after its space.
        for (std::size_t i = 0; i < entity.EndCount; ++i) {
            char end[64];
            // Four fixed places make computed ends comparable as text: the elliptic arc's x at a
            // quarter turn may come out near 1e-16 and still prints 0.0000.
            std::snprintf(end, sizeof end, " end %.4f %.4f", entity.Ends[i].In[0],
                          entity.Ends[i].In[1]);
            Log += end;
        }
        Log += "\n";
    }
    bool WantsEveryNumber() const override { return Every_; }

    std::string Log;

  private:
    // Shows one text when the value is written as it was read, "1.234>1.23" when it was rewritten,
    // and "-" when it is absent. Texts are compared, not numbers, so 3 written as 3.00 shows as
    // "3>3.00".
    static std::string Text(const ShapeValue& value) {
        if (!value.Present()) return "-";
        return value.Written == value.Read
                   ? std::string(value.Read)
                   : std::string(value.Read) + ">" + std::string(value.Written);
    }
    bool Every_;
};

// Two vertices, (1.234, 0) and (5, 0.006). `flags` is the whole value line of group 70, padding
// included: "     1" for closed, "     0" for open.
std::string R12(const char* flags) {
    return std::string("  0\nPOLYLINE\n 66\n     1\n 70\n") + flags +
           "\n  0\nVERTEX\n 10\n1.234\n 20\n0\n  0\nVERTEX\n 10\n5\n 20\n0.006\n  0\nSEQEND\n";
}

TEST(ShapeReaderTest, EachEntityIsToldOnceTypedWhateverTheRulesDid) {
    const FixOptions lines{.FixLines = true, .LinePlaces = 2};
    // Closed polylines are kept here, so that their vertices are rounded and told with no
    // "removed" mark.
    const FixOptions keepR12{.DeleteClosed = false, .FixR12Polylines = true, .R12Places = 2};
    // Holds a closed POLYLINE whole, VERTEXes and all, to judge its shape.
    const FixOptions circlesOnly{.CirclesOnly = true, .FixR12Polylines = true, .R12Places = 2};
    // The ends come from the values as read, not as written: the rounded line still ends at
    // 1.2340. With 230 at -1 the plane is seen from below and x changes sign, so the arc about (1,
    // 0) with radius 1, from 0 to 90 degrees, runs from (2, 0) to (1, 1) in its own plane and ends
    // at (-2, 0) and (-1, 1) in the drawing's. The elliptic arc has the half axis (2, 0) and ratio
    // 0.5, which puts its quarter turn at (0, 1).
    const struct {
        const char* Name;
        std::string Entities;
        FixOptions Options;
        std::string Expected;
    } cases[] = {
        {"a line rounded", "  0\nLINE\n 10\n1.234\n 20\n0\n 11\n5\n 21\n0\n", lines,
         " | LINE in 0 end 1.2340 0.0000 end 5.0000 0.0000\n"},
        {"an open polyline, its plane seen from below",
         "  0\nLWPOLYLINE\n 70\n     0\n 10\n1.234\n 20\n2\n 10\n3\n 20\n4\n230\n-1\n",
         {},
         " v0 1.234>1.23,2>2.00 v1 3>3.00,4>4.00 | LWPOLYLINE in 0 end -1.2340 2.0000 end "
         "-3.0000 4.0000\n"},
        {"a closed polyline removed",
         "  0\nLWPOLYLINE\n 70\n     1\n 10\n1\n 20\n2\n",
         {},
         " v0 1,2 | LWPOLYLINE in 0 removed\n"},
        {"a closed R12 polyline told as entities", R12("     1"), keepR12,
         " v0 1.234>1.23,0>0.00 v1 5>5.00,0.006>0.01 | POLYLINE in 0\n"},
        {"the same held whole inside its POLYLINE", R12("     1"), circlesOnly,
         " v0 1.234>1.23,0>0.00 v1 5>5.00,0.006>0.01 | POLYLINE in 0\n"},
        {"an open one ends at its first and last vertex", R12("     0"), keepR12,
         " v0 1.234>1.23,0>0.00 v1 5>5.00,0.006>0.01 | POLYLINE in 0 end 1.2340 0.0000 end "
         "5.0000 0.0060\n"},
        {"an arc in a plane seen from below",
         "  0\nARC\n 10\n1\n 20\n0\n 40\n1\n 50\n0\n 51\n90\n230\n-1\n",
         {},
         " | ARC in 0 end -2.0000 0.0000 end -1.0000 1.0000\n"},
        {"a whole circle and ellipse have no ends",
         "  0\nCIRCLE\n 10\n0\n 20\n0\n 40\n1\n  0\nELLIPSE\n 10\n0\n 20\n0\n 11\n2\n 21\n0\n "
         "40\n0.5\n",
         {},
         " | CIRCLE in 0\n | ELLIPSE in 0\n"},
        {"an elliptic arc's ends",
         "  0\nELLIPSE\n 10\n0\n 20\n0\n 11\n2\n 21\n0\n 40\n0.5\n 41\n0\n "
         "42\n1.5707963267948966\n",
         {},
         " | ELLIPSE in 0 end 2.0000 0.0000 end 0.0000 1.0000\n"},
        {"a spline ends at its first and last control point",
         "  0\nSPLINE\n 70\n     8\n 10\n0\n 20\n0\n 10\n1\n 20\n1\n 10\n2\n 20\n0\n",
         {},
         " | SPLINE in 0 end 0.0000 0.0000 end 2.0000 0.0000\n"},
        {"a spline by fit points after one by control points ends at its own",
         "  0\nSPLINE\n 70\n     8\n 10\n0\n 20\n0\n 10\n2\n 20\n0\n"
         "  0\nSPLINE\n 70\n     8\n 11\n5\n 21\n1\n 11\n7\n 21\n3\n",
         {},
         " | SPLINE in 0 end 0.0000 0.0000 end 2.0000 0.0000\n"
         " | SPLINE in 0 end 5.0000 1.0000 end 7.0000 3.0000\n"},
    };
    for (const auto& c : cases) {
        // Four runs a case, all held to one expected text: the codes justified or bare, and every
        // number asked for or not.
        for (const bool bare : {false, true}) {
            for (const bool every : {false, true}) {
                SCOPED_TRACE(std::string(c.Name) + (bare ? ", bare codes" : "") +
                             (every ? ", every number read" : ""));
                // A fresh log for each run, since the text is only ever appended to.
                ShapeLog log(every);
                const std::string drawing = Section(c.Entities);
                const test::Pass pass =
                    test::RunPass(bare ? BareCodes(drawing) : drawing, c.Options, &log);
                EXPECT_EQ(pass.Outcome, FixOutcome::Completed);
                EXPECT_EQ(log.Log, c.Expected);
            }
        }
    }
}

// Block definitions are spaces of their own: a joint never joins ends of
// two spaces.
TEST(ShapeReaderTest, EachBlockDefinitionIsASpaceOfItsOwn) {
    // Both blocks and the entity section hold the same line from (0, 0) to (1, 0), so the space
    // number is all that tells the three apart.
    const std::string blocks = "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nA\n"
                               "  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n  0\nENDBLK\n"
                               "  0\nBLOCK\n  2\nB\n  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n"
                               "  0\nENDBLK\n  0\nENDSEC\n";
    ShapeLog log(false);
    test::RunPass(blocks + Section("  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n"),
                  FixOptions{.FixBlocks = true}, &log);
    // A BLOCK already carries the number of the space it opens, while its ENDBLK is told in space
    // 0 again. The second block gets 2 rather than 1 once more, and the entity section's line is
    // in 0.
    EXPECT_EQ(log.Log, " | BLOCK in 1\n | LINE in 1 end 0.0000 0.0000 end 1.0000 0.0000\n"
                       " | ENDBLK in 0\n | BLOCK in 2\n | LINE in 2 end 0.0000 0.0000 end "
                       "1.0000 0.0000\n | ENDBLK in 0\n | LINE in 0 end 0.0000 0.0000 end "
                       "1.0000 0.0000\n");
}

} // namespace
} // namespace tarvilo
