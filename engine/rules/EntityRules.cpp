// The rules of the walks nobody watches. The watched ones are made in a
// unit of their own (EntityRulesWatched.cpp): in this one their code would
// count against the compiler's budget for inlining the loops here.
#include "engine/rules/EntityRules-inl.h"

namespace tarvilo {

void EndSection(EntityContext& context) {
    rules::EndVertices(context);
    context.Blocks.InSection = false;
    context.Blocks.InBlock = false;
}

template bool CorrectEntity<Walk<LineReading, false>>(std::string_view, EntityContext&);
template bool CorrectEntity<Walk<PairReading, false>>(std::string_view, EntityContext&);
template bool SpillHead<LineReading>(EntityContext&, std::string_view, int);
template bool SpillHead<PairReading>(EntityContext&, std::string_view, int);

} // namespace tarvilo
