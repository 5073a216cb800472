// One reading of a drawing through the entity rules: what the pass does
// between opening its files and closing them.
#pragma once

#include "engine/ChangeReport.h"
#include "engine/FixOptions.h"
#include "engine/Outcome.h"
#include "engine/io/LineReader.h"
#include "engine/io/LineWriter.h"
#include "engine/rules/GroupListener.h"

namespace tarvilo {

// Reads the drawing from the reader's first line into the writer, with the
// corrections `options` asks for, counting into `report`. `plain` takes
// every line one by one; `listener`, when not null, is told the groups of
// the corrected sections by the watched walk until it is satisfied.
FixOutcome ReadDrawing(LineReader& reader, LineWriter& writer, const FixOptions& options,
                       FixReport& report, bool plain, GroupListener* listener);

} // namespace tarvilo
