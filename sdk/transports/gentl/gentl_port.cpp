#include "gentl/gentl_port.h"

namespace ostrel {

PortRead GenTLPortRead(const GenTLFunctions& f, PORT_HANDLE port) {
  return [read = f.GCReadPort, port](uint32_t address, void* buffer, size_t& length) -> HRESULT {
    return MapGenTLError(read(port, address, buffer, &length));
  };
}

PortWrite GenTLPortWrite(const GenTLFunctions& f, PORT_HANDLE port) {
  return [write = f.GCWritePort, port](uint32_t address, const void* data, size_t& length) -> HRESULT {
    return MapGenTLError(write(port, address, data, &length));
  };
}

}  // namespace ostrel
