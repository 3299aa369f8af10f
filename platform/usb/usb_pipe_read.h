// A synchronous pipe read built from one asynchronous bulk read, shared by the back
// ends: waits for the read, the caller's cancel event or the time-out.
#pragma once

#include <cstdint>

#include "usb/usb_device.h"

namespace usb {

// Answers 0 with the bytes read, ERROR_OPERATION_ABORTED when `cancel` (may be null)
// was signalled first, ERROR_SEM_TIMEOUT after `timeout_ms` (0: none), or the read's
// error. A cancelled or timed-out read is aborted and waited for before returning.
uint32_t ReadPipeThroughBulkRead(Device& device, uint8_t in_pipe, uint8_t* data, uint32_t length,
                                 win::Event* cancel, uint32_t timeout_ms, uint32_t* transferred);

}  // namespace usb
