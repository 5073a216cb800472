// The rules of the walks a listener watches (see EntityRules.cpp).
#include "engine/rules/EntityRules-inl.h"

namespace tarvilo {

template bool CorrectEntity<Walk<LineReading, true>>(std::string_view, EntityContext&);
template bool CorrectEntity<Walk<PairReading, true>>(std::string_view, EntityContext&);

} // namespace tarvilo
