// What becomes of the two entity kinds the tool corrects.
#pragma once

#include "engine/CorrectionPass.h"

namespace tarvilo {

// LWPOLYLINE: rounds the values of " 10", " 20" and " 43" after its head to
// PolylinePlaces, or removes the entity when its flag line is "     1" and
// DeleteClosed is set. Same contract as CopyEntity.
bool FixPolylineEntity(EntityContext& context);

// LINE: rounds the values of " 10", " 20", " 30", " 11", " 21" and " 31" to
// LinePlaces. Same contract as CopyEntity.
bool FixLineEntity(EntityContext& context);

} // namespace tarvilo
