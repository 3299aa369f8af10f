// Sample depth, black level, temperature, FPGA version and raw frame read of the
// CSonyCcd cameras (rows CcdB01-CcdB23): which form each row uses, as one column entry
// per row, and the forms as register writes (ccd_writes.h), pure arithmetic and reads
// over the USB base. CcdB03's own forms (16-bit registers, its cached version word) are
// its driver's; its entries here say so and the functions answer nothing for them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/usb/cusb.h"
#include "models/ccd/ccd_b_state.h"
#include "models/common/ccd_writes.h"
#include "models/frame/frame_row.h"
#include "models/frame/raw_frame.h"

namespace ostrel::models::ccd {

enum class CcdBDepthForm : uint8_t { kStandard, kOwn };
enum class CcdBBlackLevelForm : uint8_t { kNone, kRegister };
enum class CcdBTemperatureForm : uint8_t { kNone, kStandard, kOwn };
enum class CcdBVersionForm : uint8_t {
  kRegister16,         // 16-bit register 0xFEFF
  kRegister32Checked,  // 32-bit register 0xFFF0; 0x99999999 means the camera has none
  kRegister32,         // 32-bit register 0xFFF0 as it reads
  kCached,             // CcdB03: the word its open read
};

struct CcdBSettingsRow {
  CcdBDepthForm depth = CcdBDepthForm::kStandard;
  CcdBBlackLevelForm black_level = CcdBBlackLevelForm::kNone;
  CcdBTemperatureForm temperature = CcdBTemperatureForm::kStandard;
  CcdBVersionForm version = CcdBVersionForm::kRegister32;
};

namespace settings_rows {

inline constexpr CcdBSettingsRow kB01{.black_level = CcdBBlackLevelForm::kRegister,
                                      .version = CcdBVersionForm::kRegister16};
inline constexpr CcdBSettingsRow kB03{.depth = CcdBDepthForm::kOwn,
                                      .temperature = CcdBTemperatureForm::kOwn,
                                      .version = CcdBVersionForm::kCached};
inline constexpr CcdBSettingsRow kB04{};  // also CcdB12-B19
inline constexpr CcdBSettingsRow kB08{
    .temperature = CcdBTemperatureForm::kNone,
    .version = CcdBVersionForm::kRegister32Checked};  // also CcdB20-B23

}  // namespace settings_rows

// The rows CcdB01 ... CcdB23, index = row number - 1.
inline constexpr auto kCcdBSettingsRows = [] {
  using namespace settings_rows;
  return std::to_array<CcdBSettingsRow>({
      kB01, kB01, kB03,        // CcdB01-B03
      kB04, kB04, kB04, kB04,  // CcdB04-B07
      kB08, kB08, kB08, kB08,  // CcdB08-B11
      kB04, kB04, kB04, kB04,  // CcdB12-B15
      kB04, kB04, kB04, kB04,  // CcdB16-B19
      kB08, kB08, kB08, kB08,  // CcdB20-B23
  });
}();
static_assert(kCcdBSettingsRows.size() == kCcdBRows);

// The row of `row` (1..23); another number throws std::out_of_range.
const CcdBSettingsRow& CcdBSettingsRowOf(uint8_t row);

// ---- Sample depth ---------------------------------------------------------------------

// SetHighBitDepth's write: register 0x5000 = 1 for deep samples, 0 for 8 bits, its
// failure ignored. The driver then calls the pipeline's SetSpeed(current speed level,
// force = true), which sets the line timing of the new depth and pushes the exposure
// again, and answers SetSpeed's result. None for a row of its own form.
std::optional<CcdWrites> CcdBDepthWrites(const CcdBState& s, bool high);

// ---- Black level ----------------------------------------------------------------------

// SetBlackLevel's write: register 0x106 = the level with deep samples, else the level x 64
// (the level is in units of the output depth). None where the row has no black level:
// the driver answers E_NOTIMPL.
std::optional<CcdWrites> CcdBBlackLevelWrites(const CcdBState& s, uint16_t level);

// ---- Temperature ----------------------------------------------------------------------

// Tenths of a degree from a reading in degrees (kNoTemperature after a failed read):
// E_FAIL, `out` untouched, for a reading below -273.0 degrees.
HRESULT CcdBTemperatureTenths(float celsius, int16_t* out);

// GetTemperature: register 0x6000 read as the CCD cameras' temperature, in tenths of a
// degree into `out`. E_NOTIMPL where the row has none or its own form; E_FAIL, `out`
// untouched, for a failed read or a reading below -273.0 degrees.
HRESULT ReadCcdBTemperature(CUsb& cam, const CcdBState& s, int16_t* out);

// ---- FPGA version ---------------------------------------------------------------------

inline constexpr uint32_t kCcdBNoVersion = 0x99999999;

// The version word of a 32-bit version register's value: its low 16 bits; E_NOTIMPL,
// `out` untouched, when `checked` and the value says the camera has no version register.
HRESULT CcdBVersionWord(uint32_t value, bool checked, uint16_t* out);

// ReadFpgaVersion by the row's form; a failed read answers its error with `out`
// untouched. E_NOTIMPL for the row with the cached word (its driver answers it).
HRESULT ReadCcdBFpgaVersion(CUsb& cam, const CcdBState& s, uint16_t* out);

// ---- Raw frame read -------------------------------------------------------------------

// The frame values of row `row` (1..23).
const FrameRow& CcdBFrameRow(uint8_t row);

// ReadFrame's plan: the row's trailer form (4 bytes after the pixels that nothing reads;
// CcdB03's 68-byte trailer with its sequence and time stamp), no time limit in a trigger
// mode, else `exposure_bound_us` / 1000 + 3000 ms, and never more bytes than the
// record's frame buffer of `capacity` bytes. The frame's reader (ReadRawFrameWith)
// counts the pixel bytes by format (packed 12-bit samples 1.5 bytes, rounded down).
FrameReadPlan CcdBFrameReadPlan(const CcdBState& s, uint32_t exposure_bound_us, uint64_t capacity);

}  // namespace ostrel::models::ccd
