// The user's choices for one correction pass.
#pragma once

namespace tarvilo {

// The defaults are the window's.
struct FixOptions {
    bool DeleteClosed = true; // remove LWPOLYLINEs whose flag line is "     1"
    bool FixPolylines = true; // round LWPOLYLINE coordinates
    int PolylinePlaces = 2;   // 1..3
    bool FixLines = false;    // round LINE coordinates
    int LinePlaces = 3;       // 1..3
    // With DeleteClosed: remove only the closed polylines that are circles
    // (see PolylineShape), of either form.
    bool CirclesOnly = false;
    // Round POLYLINE and VERTEX coordinates, and remove closed POLYLINEs
    // with their VERTEXes and SEQEND as DeleteClosed asks.
    bool FixR12Polylines = false;
    int R12Places = 2; // 1..3
    // Correct the entities of the block definitions as well.
    bool FixBlocks = false;
    // Check the joints rounding opens (see JointCheck), which the pass does
    // by watching the start of the drawing. Off, it takes its fastest walk
    // from the first entity on: what the tests of that walk ask for.
    bool CheckJoints = true;
    // Write the ends of corrected entities that meet an entity the pass
    // does not round as they were read, so those joints stay closed. The
    // drawing is read twice for it: a pass from standard input cannot, and
    // the joint check finds the ends, so CheckJoints must be set too.
    bool KeepJoints = false;
    // Drop a LINE whose ends round to one point, and a polyline vertex that
    // rounds onto its neighbour.
    bool DropZeroLength = false;
};

} // namespace tarvilo
