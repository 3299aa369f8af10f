/*
 * Turns a camera state into register writes, readings and a frame read plan, choosing the form by
 * the state's row number. The write functions touch no camera: they return the writes, or nothing
 * where the row lacks the form. The read functions do their own transfer and pass the raw answer
 * to a pure conversion that can be tested without a camera. Nothing is kept between calls.
 */
#include "models/ccd/ccd_b_settings.h"

#include <stdexcept>

#include "base/sensor/sensor_temperature.h"
#include "base/usb/vendor_request.h"
#include "models/ccd/frame_rows.h"

namespace ostrel::models::ccd {

namespace {

constexpr uint16_t kDepthReg = 0x5000;
constexpr uint16_t kBlackLevelReg = 0x0106;
constexpr uint16_t kVersionReg16 = 0xFEFF;
constexpr uint16_t kVersionReg32 = 0xFFF0;
constexpr uint32_t kBlackLevel8BitShift = 6;
// The lowest reading taken for a temperature; anything below is a damaged answer.
constexpr float kCcdBLowestCelsius = -273.0f;

}  // namespace

// Row 0 wraps to the largest size_t after the subtraction, so at() throws for it just as for row
// 24.
const CcdBSettingsRow& CcdBSettingsRowOf(uint8_t row) {
  return kCcdBSettingsRows.at(size_t(row) - 1);
}

std::optional<CcdWrites> CcdBDepthWrites(const CcdBState& s, bool high) {
  if (CcdBSettingsRowOf(s.row).depth != CcdBDepthForm::kStandard) return std::nullopt;
  return CcdWrites{Reg32(kDepthReg, high ? 1 : 0, false)};
}

// With 8-bit samples a level of 10 is written as 10 << 6 = 640; with deep samples it is written
// unchanged.
std::optional<CcdWrites> CcdBBlackLevelWrites(const CcdBState& s, uint16_t level) {
  if (CcdBSettingsRowOf(s.row).black_level != CcdBBlackLevelForm::kRegister) return std::nullopt;
  return CcdWrites{
      Reg32(kBlackLevelReg, s.high_depth ? level : uint32_t(level) << kBlackLevel8BitShift)};
}

// The range test is a negated >=, so a NaN, which compares false, is refused as well.
HRESULT CcdBTemperatureTenths(float celsius, int16_t* out) {
  if (out == nullptr) return E_POINTER;
  // Below absolute zero is no reading (a failed read answers -2732.0).
  if (!(celsius >= kCcdBLowestCelsius)) return E_FAIL;
  return TemperatureTenths(celsius, out);
}

// The row's form is checked before the pointer and before the transfer, so a row without this
// reading sends no request.
HRESULT ReadCcdBTemperature(CUsb& cam, const CcdBState& s, int16_t* out) {
  if (CcdBSettingsRowOf(s.row).temperature != CcdBTemperatureForm::kStandard) return E_NOTIMPL;
  if (out == nullptr) return E_POINTER;
  return CcdBTemperatureTenths(ReadCcdTemperature(cam.Port()), out);
}

HRESULT CcdBVersionWord(uint32_t value, bool checked, uint16_t* out) {
  if (out == nullptr) return E_POINTER;
  if (checked && value == kCcdBNoVersion) return E_NOTIMPL;
  *out = uint16_t(value & 0xFFFF);
  return S_OK;
}

HRESULT ReadCcdBFpgaVersion(CUsb& cam, const CcdBState& s, uint16_t* out) {
  if (out == nullptr) return E_POINTER;
  const CcdBVersionForm form = CcdBSettingsRowOf(s.row).version;
  switch (form) {
    case CcdBVersionForm::kRegister16:
      return ReadRegister(&cam, kVersionReg16, out);
    case CcdBVersionForm::kRegister32Checked:
    case CcdBVersionForm::kRegister32: {
      // Read into a local first, so a failed read cannot disturb `out`.
      uint32_t value = 0;
      const HRESULT hr = ReadCcdReg32(&cam, kVersionReg32, &value);
      if (FAILED(hr)) return hr;
      return CcdBVersionWord(value, form == CcdBVersionForm::kRegister32Checked, out);
    }
    case CcdBVersionForm::kCached:
      break;
  }
  return E_NOTIMPL;
}

const FrameRow& CcdBFrameRow(uint8_t row) {
  // The CcdB rows close the folder's frame rows, CcdB01 first.
  const std::span<const FrameRow> rows = FrameRows();
  if (row == 0 || row > kCcdBRows) throw std::out_of_range("CcdB row");
  // Counted from the end: with 40 rows in the table, row 1 would be index 17 and row 23 index 39.
  // The span's operator[] does not throw, hence the check above. Rows added after the CcdB ones
  // would shift every result.
  return rows[rows.size() - kCcdBRows + row - 1];
}

FrameReadPlan CcdBFrameReadPlan(const CcdBState& s, uint32_t exposure_bound_us, uint64_t capacity) {
  FrameReadPlan plan = FrameReadPlanOf(CcdBFrameRow(s.row), 0);
  plan.wait_ms = FrameWaitLimitMs(s.trigger_mode != 0, exposure_bound_us);
  plan.capacity = capacity;
  return plan;
}

}  // namespace ostrel::models::ccd
