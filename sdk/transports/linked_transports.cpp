// The rows of the transports linked into libostrel.so, registered by its load step.
#include "device/transport_roads.h"
#include "gentl/gentl_transport.h"
#include "network/network_transport.h"
#include "pcie/pcie_transport.h"

namespace ostrel {

void RegisterLinkedTransports() {
  RegisterGigeTransport();
  RegisterPciTransport();
  RegisterGentlTransport();
}

}  // namespace ostrel
