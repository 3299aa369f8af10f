// The network camera's EEPROM, in blocks of at most 1024 bytes over the command
// channel: reads cut at the EEPROM's end, writes that must fit it. Each block is one
// command on the caller's thread.
#pragma once

#include <cstdint>
#include <memory>

#include "network/gcam.h"

namespace ostrel {

inline constexpr uint32_t kParaEepromRead = 0x4010;
inline constexpr uint32_t kParaEepromWrite = 0x4011;

// The bytes read (length cut to the EEPROM's end), a short count, or an error:
// E_NOTIMPL without EEPROM, E_INVALIDARG for an address past it or a null buffer,
// E_UNEXPECTED for an empty connection.
int32_t ReadEEPROM(const std::shared_ptr<GCam>& cam, uint32_t eepromsize, uint32_t address, uint8_t* buffer,
                   uint32_t length);
// `length`, or an error; a range that does not fit the EEPROM is E_INVALIDARG.
int32_t WriteEEPROM(const std::shared_ptr<GCam>& cam, uint32_t eepromsize, uint32_t address, const uint8_t* data,
                    uint32_t length);

}  // namespace ostrel
