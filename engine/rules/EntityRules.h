// What becomes of each entity of the corrected section: the two kinds the
// tool corrects, and every other kind, which is copied.
#pragma once

#include "engine/rules/EntityContext.h"

#include <string_view>

namespace tarvilo {

// One entity, entered with its type line `type` read and held last in
// PendingHead: read up to and including the code line 0 that ends it, what
// is kept written. True once that line is written; false when the input
// ended or a write failed before it, or when the pass must stop
// (context.Sink.Stop says why). Counts the entity by its kind.
template <class Walk> bool CorrectEntity(std::string_view type, EntityContext& context);

// For a `line` that the head cannot hold, whose code is `code` (NotACode
// for a value line): writes the head as it stands and the line, then
// copies the rest of the entity unchanged.
template <class Reading> bool SpillHead(EntityContext& context, std::string_view line, int code);

// A section's "ENDSEC" was read: what its last entities left under way ends.
void EndSection(EntityContext& context);

} // namespace tarvilo
