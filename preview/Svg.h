// The picture of a corrected entity section, as an SVG file a browser opens.
#pragma once

#include "engine/ChangeReport.h"
#include "preview/Geometry.h"
#include "words/Preview.h"

#include <functional>
#include <string>
#include <string_view>

namespace tarvilo::preview {

// Takes the picture's text piece by piece; false stops it.
using SvgSink = std::function<bool(std::string_view piece)>;

// The whole picture: the kept shapes dark, the removed ones red over them,
// a ring at each vertex rounding moved, and under them a caption with
// `title`, the report's summary, the units and what was not drawn.
// Drawing coordinates are written as they are, at the places they were
// rounded to, with Y negated so that it points up. The text goes to `sink`
// in pieces of a few hundred kilobytes; false when the sink refused one.
bool RenderSvg(const Geometry& geometry, const FixReport& report, std::string_view title,
               const SvgSink& sink);
// The same as one text.
std::string RenderSvg(const Geometry& geometry, const FixReport& report, std::string_view title);

// Writes the picture to `path` whole or not at all: an older file keeps
// its content until the new one is complete. Returns Written, or what went
// wrong, which the caller tells with the path it gave.
words::PreviewOutcome WriteSvgFile(const std::string& path, const Geometry& geometry,
                                   const FixReport& report, std::string_view title);

} // namespace tarvilo::preview
