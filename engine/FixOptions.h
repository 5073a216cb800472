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
};

} // namespace tarvilo
