// What tarvilo-cli needs of the system it runs on, beside the engine's files.
#pragma once

namespace cli {

// Makes an interrupt (Ctrl-C, a terminal closed, a polite kill) remove the
// unfinished output before the program ends, as it would have ended anyway.
void RemoveUnfinishedOutputOnInterrupt();

} // namespace cli
