// The simulated network cameras OSTREL_SIMULATE names (SIMGIGE-...), plugged in while
// the network transport runs, so any program finds them as it finds the simulated USB
// cameras. They answer on loopback at addresses of this process's own (from its
// process id, in 127.0.0.0/8) and hear only this process's sockets: programs
// simulating at the same time on one machine never see each other's cameras, and no
// datagram leaves the machine.
#pragma once

#include <vector>

#include "network/adapter.h"

namespace ostrel {

// Starts the named cameras (none without such names, or when a socket cannot be made:
// that is traced); called before the manager starts.
void StartSimulatedNetworkCameras();
// Stops them; called once the manager has ended.
void StopSimulatedNetworkCameras();
// The loopback interface as this process's simulated cameras' link (empty while none
// runs): its address is the host end, the cameras answer in its subnet.
std::vector<SystemAdapter> SimulatedNetworkAdapters();

}  // namespace ostrel
