// The USB interface chip of the C2630 cameras. Its registers are written by vendor
// request 0x51 (OUT, value in wValue, register in wIndex, no data, not scrambled) and
// take one 70-register set-up programme on every camera of the kind; three of its
// registers follow the sensor behind the chip.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "win/hresult.h"

namespace ostrel {
class CUsb;
}

namespace ostrel::models::cmos_a {

inline constexpr uint8_t kBridgeRequest = 0x51;
inline constexpr size_t kBridgePairs = 70;
// {register, value} words in the order they are written.
using BridgeProgramme = std::array<uint16_t, 2 * kBridgePairs>;

// The sensor-dependent registers: pair 32 (0x27D0), pair 58 (0x27F5) and pair 61 (0x275A).
struct BridgeVariant {
  uint8_t reg_27d0;
  uint8_t reg_27f5;
  uint8_t reg_275a;
};
// The 0x0577 sensor's programme (0x275A is 3 on a USB 3 record instead).
inline constexpr BridgeVariant kBridge0577 = {0xA3, 0x00, 9};
// The programme of the later sensors (0x0608 family, 1920 x 1080 colour), 0x275A per model.
inline constexpr BridgeVariant BridgeLater(uint8_t reg_275a) { return {0x23, 0x20, reg_275a}; }

BridgeProgramme BridgeProgrammeOf(const BridgeVariant& variant);

// The older cameras' shorter programme: 42 registers and a 10 ms pause after them;
// pair 33 (0x275A) follows the sensor.
inline constexpr size_t kOlderBridgePairs = 43;
using OlderBridgeProgramme = std::array<uint16_t, 2 * kOlderBridgePairs>;
OlderBridgeProgramme OlderBridgeProgrammeOf(uint8_t reg_275a);

// The interface chip's frame timing, written after the sensor's window: thirteen words.
struct BridgeTiming {
  uint16_t width = 0;
  uint16_t h_crop = 0;  // horizontal crop start
  uint16_t height = 0;
  uint16_t v_crop = 0;
  uint16_t line_length = 0;
  uint16_t h_blank = 0;  // line length - output width
  uint16_t frame_length = 0;
  uint16_t v_blank = 0;  // frame length - output height
  uint16_t t[5] = {};    // T1-T5, per resolution
};
// Its 27 bridge registers in write order, every word low byte first. `masked`: the
// chip of the two older sensors takes 4 bits of the high bytes of the line and frame
// length and T1-T3, and 2 bits of those of the blankings.
using BridgeTimingRows = std::array<uint16_t, 2 * 27>;
BridgeTimingRows BridgeTimingRowsOf(const BridgeTiming& timing, bool masked);
// Writes them; the first failed write ends the list and is answered.
HRESULT WriteBridgeTiming(CUsb& usb, const BridgeTiming& timing, bool masked);

// Walks {register, value} pairs as bridge writes; register 0xFFFF sleeps value ms
// instead. The first failed write ends the walk and is answered, else S_OK.
HRESULT WriteBridge(CUsb& usb, std::span<const uint16_t> pairs);

}  // namespace ostrel::models::cmos_a
