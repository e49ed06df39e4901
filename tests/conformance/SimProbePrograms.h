// The conformance tests' child programs on the simulated machine: the console and windowed
// builds of the exit probe (platform/win32/testing/ExitProbe.cpp), scripted to do what the
// real probe does.
#pragma once

#include <string>

#include "platform/sim/SimMachine.h"

namespace qoz::testing {

// Puts exit_probe.exe (console) and exit_probe_window.exe (windowed) into `folder`.
void PutProbePrograms(sim::SimMachine& machine, const std::u16string& folder);

}  // namespace qoz::testing
