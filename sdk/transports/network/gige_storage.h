// The network camera's EEPROM, in blocks of at most 1024 bytes over the command
// channel: reads cut at the EEPROM's end, writes that must fit it. Each block is one
// command on the caller's thread.
#pragma once

#include <cstdint>
#include <memory>

#include "network/discovery_record.h"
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

// The flash (zone << 24 | action, Cam's RwcFlash): sizes of a zone, of an erase block
// and of a transfer block, the busy state, reads and writes of one 1024-byte block,
// erases; the busy wait's time-out (action 84). Zones 255 and 3 are the camera's
// own plain commands. E_INVALIDARG for anything outside its zone or alignment.
int32_t RwcFlash(const std::shared_ptr<GCam>& cam, const DiscoveryRecord& d, uint32_t action, uint32_t address,
                 uint32_t length, void* buffer);
inline constexpr uint32_t kFlashBusyWaitMs = 3000;
// The camera's defect-pixel list (in flash zone 1, else at EEPROM address 0): its
// length word L (1 to 1 MiB) and the bytes; 0 for anything that is not a valid list.
uint32_t ReadDefectArea(const std::shared_ptr<GCam>& cam, const DiscoveryRecord& d, std::vector<uint8_t>& out);
// True when the defect list lives in flash (partition 1 is not empty).
inline bool DefectsInFlash(const DiscoveryRecord& d) { return d.flash.size() > 1 && d.flash[1] != 0; }

}  // namespace ostrel
