// The pass with its watched walk told to a listener of groups as well as to
// the shape reader: for the tests and fuzzers that hold the walk to what it
// tells. Callers that want shapes use RunCorrectionPass.
#pragma once

#include "engine/CorrectionPass.h"
#include "engine/rules/GroupListener.h"

namespace tarvilo {

FixOutcome RunWatchedPass(const PassFile& input, const PassFile& output, const FixOptions& options,
                          FixReport& report, GroupListener& groups);

} // namespace tarvilo
