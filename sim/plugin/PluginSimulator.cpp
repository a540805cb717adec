// Linked into the plug-in's shared object only: the plug-in's own copy of the virtual MIDI system gets
// the simulated instrument when ZEMRA_SIMULATOR=1, so a host process (the standalone editor, the test
// host) can run the plug-in against it.
#include "sim/SimInstrument.h"

void RegisterPluginSimulator() { zemra::sim::RegisterSimulatorFromEnvironment(); }
