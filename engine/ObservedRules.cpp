// The entity handlers instantiated as Observed, in a unit of their own so
// that they leave the code of the pass nobody watches as it was (see the
// end of EntityRules.cpp).
#define TARVILO_OBSERVED_RULES
#include "engine/EntityRules.cpp"
