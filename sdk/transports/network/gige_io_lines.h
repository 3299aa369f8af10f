// The I/O interface of a network camera: one I/O feature read (odd code) or written
// (even code) by number, the trigger source with its cache, and the UART's data.
// Every call runs on its caller's thread and waits for its own command.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "network/discovery_record.h"
#include "network/gcam.h"

namespace ostrel {

inline constexpr uint32_t kParaTriggerSource = 8286;
inline constexpr uint32_t kParaUartEnable = 8300;
inline constexpr uint32_t kParaUartWrite = 8303;
inline constexpr uint32_t kParaUartRead = 8304;

// 0 or the command's result; E_INVALIDARG for a code outside the table (nothing
// sent); E_UNEXPECTED for an empty connection. Code 14 first keeps the low 8 bits of
// the value in `trigger_source`.
int32_t IoControl(const std::shared_ptr<GCam>& cam, int32_t line, int32_t code, uint32_t value, int32_t* out,
                  std::atomic<uint8_t>& trigger_source);
int32_t SetTriggerSourceStored(const std::shared_ptr<GCam>& cam, uint32_t source, std::atomic<uint8_t>& trigger_source);
// The UART (para 8300 listed in the description, else E_NOTIMPL); lengths are taken
// as 16-bit counts. ReadUart answers the camera's byte count, copying at most
// `length` of them.
int32_t WriteUart(const std::shared_ptr<GCam>& cam, const DiscoveryRecord& description, const uint8_t* data,
                  uint32_t length);
int32_t ReadUart(const std::shared_ptr<GCam>& cam, const DiscoveryRecord& description, uint8_t* buffer,
                 uint32_t length);

}  // namespace ostrel
