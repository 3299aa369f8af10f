// Programming a flash-based FPGA through the camera's bridge to its SPI programming
// port: the image is checked, the FPGA's identity compared with it, the device unlocked
// with the image's keys when it asks for them, and the data frames streamed.
//
// Every offset and count of the image is checked against the image's real length
// before it is read; data that runs out is a failure of the running action, never a
// success. Any failed transfer marks the run failed (error 7).
#pragma once

#include <cstdint>
#include <span>

#include "device/accessory/control_channel.h"
#include "win/hresult.h"

namespace ostrel::accessory {

namespace spi {
inline constexpr uint8_t kRequestCommand = 0x31;
inline constexpr uint8_t kRequestAnswer = 0x32;
inline constexpr uint8_t kRequestPoll = 0x34;
inline constexpr uint8_t kRequestMode = 0x35;
inline constexpr uint16_t kPollBeforeCommand = 1;
inline constexpr uint16_t kPollBeforeAnswer = 3;

// A status byte that marks the run failed.
constexpr bool IsBadStatus(uint8_t status) { return status == 0x99 || (status & 0x0C) != 0; }
// Identity words of the FPGA family the player knows.
constexpr bool IsKnownIdentity(uint32_t id) { return (id & 0xFFFu) == 0x1CFu && (id & 0x0FFF0FFFu) == 0x0F8101CFu; }

// CRC-16/KERMIT: reflected polynomial 0x8408, initial value 0, no final inversion.
uint16_t Crc16Kermit(std::span<const uint8_t> bytes);
}  // namespace spi

enum FpgaSpiError : int {
  kFpgaOk = 0,
  kFpgaIdentityMismatch = 6,
  kFpgaBadStatus = 7,
  kFpgaFrameFailureAction3 = 8,
  kFpgaFrameFailureAction45 = 10,
  kFpgaFrameFailureAction6 = 18,
  kFpgaKeyFailure = 19,
  kFpgaSecurityFailure = 20,
  kFpgaEnableFailure = 25,
  kFpgaBadImage = 100,
  kFpgaBadAction = 151,
};

using FpgaProgress = void (*)(int percent, void* context);

// Runs `action` (1 to 7) with `image`. Answers 0 only when an action that programs (3 to
// 7) ended without error, else 0x80004005 (or the failure to enter programming mode);
// the run's error code goes to `error` when given.
HRESULT ProgramFpgaSpi(ControlChannel& bridge, int action, std::span<const uint8_t> image, FpgaProgress progress,
                       void* context, int* error = nullptr);

}  // namespace ostrel::accessory
