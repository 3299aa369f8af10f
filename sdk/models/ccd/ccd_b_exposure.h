// Exposure, gain and frame release of the CSonyCcd cameras (rows CcdB01-CcdB23) as
// data and arithmetic: each row's constants are one column entry, and the operations
// answer the register writes (ccd_writes.h) the driver sends. Twenty-two rows share one
// protocol on 32-bit registers; CcdB03 drives 16-bit registers with forms of its own,
// which its driver keeps (its entries here are marked kOwn and answer nothing).
//
// Registers: 0x0075 the shutter line ((frame length - exposure lines) << 14), 0x4000 the
// frame length (stretched when the exposure needs more lines), the gain register (0x0105,
// 0x0005 on CcdB04), 0x1500 the frames to deliver (0 stop, 0xFFFF continuous, else that
// many), 0x2500 the trigger input (1 software, 0 external).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "models/ccd/ccd_b_state.h"
#include "models/common/ccd_writes.h"

namespace ostrel {
class CUsb;
}

namespace ostrel::models::ccd {

// How a row turns an exposure time into lines.
enum class CcdBExposureForm : uint8_t {
  kRounded,        // t x C / H + 0.5 in double precision, truncated
  kInteger,        // (t x C + H / 2) / H in 64-bit integers
  kByFpgaVersion,  // the integer form once a start read FPGA version 0x500, else rounded
  kOwn,            // CcdB03: told with its driver
};

// What a trigger-mode change writes: the full form also sets the trigger input.
enum class CcdBTriggerModeForm : uint8_t { kFull, kShort, kOwn };

struct CcdBExposureRow {
  CcdBExposureForm form = CcdBExposureForm::kRounded;
  double c_usb3 = 0;       // rounded form: pixel clocks per microsecond with the USB 3 flag
  double c_usb2 = 0;       // and without it
  uint32_t c_integer = 0;  // integer form: pixel clocks per microsecond
  double gain_k = 0;       // gain factor, a quotient evaluated in double precision
  uint16_t gain_reg = 0x0105;
  uint8_t trigger_pause_ms = 0;  // between stopping and releasing frames
  CcdBTriggerModeForm trigger_mode = CcdBTriggerModeForm::kFull;
};

namespace exposure_rows {

constexpr CcdBExposureRow Rounded(double c_usb3, double c_usb2, double k, uint8_t pause_ms,
                                  CcdBTriggerModeForm trigger_mode, uint16_t gain_reg = 0x0105) {
  return {.form = CcdBExposureForm::kRounded,
          .c_usb3 = c_usb3,
          .c_usb2 = c_usb2,
          .gain_k = k,
          .gain_reg = gain_reg,
          .trigger_pause_ms = pause_ms,
          .trigger_mode = trigger_mode};
}

inline constexpr auto kFull = CcdBTriggerModeForm::kFull;
inline constexpr auto kShort = CcdBTriggerModeForm::kShort;

inline constexpr CcdBExposureRow kB01 = Rounded(53.846, 53.846, 2.8 / 100, 0, kFull);
inline constexpr CcdBExposureRow kB03{
    .form = CcdBExposureForm::kOwn, .gain_reg = 0xEC80, .trigger_mode = CcdBTriggerModeForm::kOwn};
inline constexpr CcdBExposureRow kB04 = Rounded(55.556, 45.455, 2.2 / 100, 10, kFull, 0x0005);
inline constexpr CcdBExposureRow kB05 = Rounded(54.545, 27.273, 3.06 / 100, 0, kFull);
inline constexpr CcdBExposureRow kB06 = Rounded(54.545, 27.273, 3.38 / 100, 0, kFull);
inline constexpr CcdBExposureRow kB08 = Rounded(53.846, 53.846, 2.2 / 100, 10, kShort);
inline constexpr CcdBExposureRow kB10 = Rounded(53.846, 26.923, 2.9 / 100, 0, kShort);
inline constexpr CcdBExposureRow kB12{
    .form = CcdBExposureForm::kInteger, .c_integer = 30, .gain_k = 2.4 / 100};
inline constexpr CcdBExposureRow kB13 = Rounded(53.571, 53.571, 2.2 / 100, 10, kFull);
inline constexpr CcdBExposureRow kB17{.form = CcdBExposureForm::kByFpgaVersion,
                                      .c_usb3 = 53.846,
                                      .c_usb2 = 53.846,
                                      .c_integer = 50,
                                      .gain_k = 2.8 / 100};
inline constexpr CcdBExposureRow kB20 = Rounded(53.846, 53.846, 2.8 / 100, 0, kShort);

}  // namespace exposure_rows

// The rows CcdB01 ... CcdB23, index = row number - 1.
inline constexpr auto kCcdBExposureRows = [] {
  using namespace exposure_rows;
  return std::to_array<CcdBExposureRow>({
      kB01,  // CcdB01
      kB01,  // CcdB02
      kB03,  // CcdB03
      kB04,  // CcdB04
      kB05,  // CcdB05
      kB06,  // CcdB06
      kB06,  // CcdB07
      kB08,  // CcdB08
      kB08,  // CcdB09
      kB10,  // CcdB10
      kB10,  // CcdB11
      kB12,  // CcdB12
      kB13,  // CcdB13
      kB13,  // CcdB14
      kB01,  // CcdB15
      kB01,  // CcdB16
      kB17,  // CcdB17
      kB12,  // CcdB18
      kB17,  // CcdB19
      kB20,  // CcdB20
      kB20,  // CcdB21
      kB20,  // CcdB22
      kB20,  // CcdB23
  });
}();
static_assert(kCcdBExposureRows.size() == kCcdBRows);

// The row of `row` (1..23); another number throws std::out_of_range.
const CcdBExposureRow& CcdBExposureRowOf(uint8_t row);

inline constexpr uint32_t kCcdBFpgaIntegerExposure =
    0x500;  // the version that takes the integer form
inline constexpr uint32_t kCcdBDefaultExposureUs = 10000;  // the start-up's exposure

// Lines for `t` microseconds at `line` pixel clocks per line; 0 where the result does not
// fit in 32 bits or has no value (a line length of 0).
uint32_t RoundedExposureLines(uint32_t t, double c, uint32_t line);
uint32_t IntegerExposureLines(uint32_t t, uint32_t c, uint32_t line);

// The exposure lines of `t` by the state's row, line length, USB 3 flag and FPGA version,
// at least 1; none for a row of its own form. CcdB17 and CcdB19 take the rounded form
// until a start has read their FPGA version.
std::optional<uint32_t> CcdBExposureLines(const CcdBState& s, uint32_t t);

// Shutter line and frame length of `lines` exposure lines in a frame of `frame_length`
// lines: 0x0075 = (frame_length - lines) << 14 and 0x4000 = frame_length while the
// exposure fits in the frame, else 0x0075 = 1 << 14 and 0x4000 = lines + 1 (at most
// 0xFFFFFFFF).
CcdWrites ShutterWrites(uint32_t lines, uint32_t frame_length, bool checked);

// SetExpoTimeInternal's writes for `t` microseconds; the first failing write is the
// answer. None for a row of its own form.
std::optional<CcdWrites> CcdBExposureWrites(const CcdBState& s, uint32_t t);
// The start-up's default exposure: the same conversion and writes for 10,000 us, their
// failures ignored. (CcdB10 and CcdB11 start without one: the start-up does not ask.)
std::optional<CcdWrites> CcdBDefaultExposureWrites(const CcdBState& s);

// The gain code trunc((20 log10(g x k) - 5.75) / 0.0358), g below 100 % counting as 100 %.
int32_t CcdBGainCode(uint16_t gain_percent, double k);
// SetExpoGainInternal's write: the code's low 16 bits to the row's gain register. None for
// a row of its own form.
std::optional<CcdWrites> CcdBGainWrites(const CcdBState& s, uint16_t gain_percent);

inline constexpr uint16_t kCcdBHoldFrames = 0;
inline constexpr uint16_t kCcdBRunFrames = 0xFFFF;

// SoftwareTrigger's writes: frame release stopped (0 to 0x1500), the row's pause, then
// `count` to 0x1500 (0 holds, 0xFFFF runs, n releases n). A failing write ends them.
// None for a row of its own form.
std::optional<CcdWrites> CcdBTriggerWrites(const CcdBState& s, uint16_t count);

// SetTriggerMode's register steps for the state's trigger mode, each a list that ends at
// its own first failure while the next step still runs: full form, mode 0 runs frames,
// mode 1 holds them and selects the software input (0x2500 = 1), mode 2 holds them,
// selects the external input (0x2500 = 0) and releases one frame; the short form only
// runs (mode 0) or holds (mode 1); other modes write nothing. None for a row of its own
// form.
std::optional<std::vector<CcdWrites>> CcdBTriggerModeSteps(const CcdBState& s);

// SetTriggerMode on the camera: the steps above, every result ignored, then the stream
// reset and 30 ms. False, with nothing sent, for a row of its own form.
bool SetCcdBTriggerMode(CUsb& cam, const CcdBState& s);

}  // namespace ostrel::models::ccd
