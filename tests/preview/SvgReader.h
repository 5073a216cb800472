// Reads a preview back with a real XML parser (expat): whether it is well
// formed, and what its groups and caption hold.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvilo::test {

struct SvgFacts {
    std::string Error; // the parser's complaint; empty for a well-formed file
    // Subpaths (each starts with "M") in the paths of each group.
    std::size_t Kept = 0;
    std::size_t Removed = 0;
    std::size_t Rings = 0;
    std::size_t JointRings = 0; // the rings where rounding opened joints
    std::string JointData;      // their paths' data, one path a line
    std::string KeptData;       // the kept paths' data, one path a line
    // The drawing's viewBox: x, y, width, height; and its size on the page.
    std::vector<double> ViewBox;
    double DrawingWidth = 0;
    double DrawingHeight = 0;
    std::string AspectRatio; // its preserveAspectRatio
    std::string Caption;     // the text elements, one a line
};

SvgFacts ReadSvg(const std::string& svg);

} // namespace tarvilo::test
