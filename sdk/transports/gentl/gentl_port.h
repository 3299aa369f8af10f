// A producer port as a description port: reads and writes through GCReadPort and
// GCWritePort, failures as mapped HRESULT values.
#pragma once

#include "description/register_access.h"
#include "gentl/gentl_binding.h"

namespace ostrel {

PortRead GenTLPortRead(const GenTLFunctions& f, PORT_HANDLE port);
PortWrite GenTLPortWrite(const GenTLFunctions& f, PORT_HANDLE port);

}  // namespace ostrel
