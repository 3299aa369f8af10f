/*
 * Turns a row number and a CcdBState into the register traffic that starts and stops a CcdB
 * camera. The chip check and the identification talk to the camera directly, while the set-up,
 * resolution and stop functions only build write lists. The answer found by the identification
 * selects set-up values, and its chip variant must be in the state before the resolution tables
 * are built, because form three picks its timing by it. Nothing is remembered between calls, so
 * the caller carries these values over.
 */
#include "models/ccd/ccd_b_start.h"

#include <algorithm>
#include <string_view>

#include "base/log/trace_log.h"
#include "base/usb/cusb.h"
#include "base/usb/vendor_request.h"
#include "models/ccd/frame_rows.h"
#include "models/frame/frame_row.h"
#include "win/clock.h"

namespace ostrel::models::ccd {

namespace {

constexpr uint32_t kCcdBIdentifyLimitMs = 3000;
constexpr uint32_t kCcdBIdentifyPauseMs =
    100;  // form six before the write, form five before each read
constexpr uint32_t kCcdBIdentifyRetryMs = 30;  // the other forms after a wrong answer
constexpr uint16_t kCcdBFpgaVersionReg = 0xFFF0;

void CcdBStartPause(uint32_t ms) {
  if (ms != 0) win::SleepMs(ms);
}

// The frame row of CcdB`row` ("CcdB01".."CcdB23"), or none.
const FrameRow* CcdBFrameRowOf(uint8_t row) {
  if (row < 1 || row > kCcdBRows) return nullptr;
  // Two digits with a leading zero, so row 7 gives "CcdB07". The array has no terminator, hence
  // the explicit length below.
  const char label[] = {'C', 'c', 'd', 'B', char('0' + row / 10), char('0' + row % 10)};
  const std::string_view wanted(label, sizeof label);
  for (const FrameRow& r : FrameRows()) {
    if (r.label == wanted) return &r;
  }
  return nullptr;
}

// Forms one, two and six have tables per index; three to five one set for every index.
bool CcdBTablesPerIndex(CcdBForm form) {
  return form == CcdBForm::kOne || form == CcdBForm::kTwo || form == CcdBForm::kSix;
}

void AppendCcdBEntries(CcdWrites& out, std::span<const CcdBEntry> entries) {
  for (const CcdBEntry& e : entries) out.push_back(Reg32(e.reg, e.value));
}

}  // namespace

const CcdBStartRow& CcdBStartRowOf(uint8_t row) {
  static constexpr CcdBStartRow kNone{};
  // Row numbers start at 1 and the array at 0. The fallback is static, so the returned reference
  // stays valid.
  return row >= 1 && row <= kCcdBRows ? kCcdBStartRows[row - 1] : kNone;
}

HRESULT CheckCcdBChipAtOpen(CUsb& usb, uint8_t row) {
  const FrameRow* frame = CcdBFrameRowOf(row);
  if (frame == nullptr || frame->open == nullptr) return E_INVALIDARG;
  OpenOutcome outcome;
  return RunOpen(usb, *frame->open, frame->chip_id, outcome);
}

HRESULT IdentifyCcdBSensor(CUsb& usb, const CcdBState& state, CcdBIdentified& out) {
  const CcdBStartRow& row = CcdBStartRowOf(state.row);
  const CcdBIdentification& id = row.identification;
  if (row.form == CcdBForm::kOwn || id.reg == 0) return E_NOTIMPL;
  if (row.form == CcdBForm::kSix) CcdBStartPause(kCcdBIdentifyPauseMs);
  HRESULT hr = WriteCcdReg32(&usb, id.reg, id.value);
  if (FAILED(hr)) return hr;

  // The limit counts from here, so form six's pause and the write take nothing from it.
  const uint64_t start = win::TickCount64();
  CcdBIdentified got;
  for (;;) {
    if (row.form == CcdBForm::kFive) CcdBStartPause(kCcdBIdentifyPauseMs);
    uint32_t value = 0;
    // A failed read counts as a wrong answer and is retried until the limit.
    if (FAILED(ReadCcdReg32(&usb, id.reg, &value))) value = 0;
    const auto at = std::find(id.answers.begin(), id.answers.end(), value);
    // Rows with one accepted answer hold 0 in the second slot, so without the zero test a failed
    // read would match there.
    if (value != 0 && at != id.answers.end()) {
      got.answer = value;
      got.answer_at = uint8_t(at - id.answers.begin());
      break;
    }
    // Tested after the read, so at least one read happens and a right answer arriving late still
    // counts.
    if (win::TickCount64() - start > kCcdBIdentifyLimitMs) {
      OSTREL_TRACE_ERROR("%s: chipid timeout, chipid = 0x%08x", "InitSensor", value);
      return E_GEN_FAILURE;
    }
    if (row.form != CcdBForm::kFive) CcdBStartPause(kCcdBIdentifyRetryMs);
  }

  got.chip_variant = state.chip_variant;
  got.fpga_version = state.fpga_version;
  got.fpga_version_read = state.fpga_version_read;
  if (row.keeps_chip_variant) got.chip_variant = got.answer_at == 0 ? 1 : 0;
  uint32_t version = 0;
  if (row.reads_fpga_version && SUCCEEDED(ReadCcdReg32(&usb, kCcdBFpgaVersionReg, &version))) {
    got.fpga_version = version;
    got.fpga_version_read = true;
  }
  // Assigned only on success; each earlier return leaves the caller's `out` untouched.
  out = got;
  return S_OK;
}

CcdWrites CcdBSetupWrites(const CcdBState& state, uint32_t answer) {
  const CcdBStartRow& row = CcdBStartRowOf(state.row);
  // Zero must not match an empty second slot. On CcdB23, 0x99280695 puts 0xA2F07 in 0x0138; other
  // answers give 0xA2504.
  const bool second_answer = answer != 0 && answer == row.identification.answers[1];
  CcdWrites out;
  for (const CcdBSetupWrite& w : state.usb3 ? row.setup_usb3 : row.setup_other) {
    uint32_t value = w.value;
    if (w.source == CcdBSetupValue::kDepth) value = state.high_depth ? 1 : 0;
    if (w.source == CcdBSetupValue::kByAnswer && second_answer) value = w.second;
    out.push_back(Reg32(w.reg, value, w.checked));
  }
  return out;
}

CcdBResolution CcdBResolutionWrites(const CcdBState& state) {
  const CcdBStartRow& row = CcdBStartRowOf(state.row);
  CcdBResolution out;
  out.next = state;
  const bool per_index = CcdBTablesPerIndex(row.form);
  const size_t at = per_index ? state.index : 0;
  // Form one has two windows, so index 2 returns here with empty lists and `next` equal to the
  // given state.
  if (row.form == CcdBForm::kOwn || at >= row.windows.size()) return out;
  out.has_tables = true;

  const size_t timing_at = row.form == CcdBForm::kThree ? state.chip_variant : at;
  if (timing_at < row.timing.size()) AppendCcdBEntries(out.timing, row.timing[timing_at]);

  // Form one's timing table at index 0 sets 0x0563 to 0x46000; this write sits in the later window
  // list, so 0x46001 is what remains.
  if (row.form == CcdBForm::kOne && state.index == 0 && !state.usb3) {
    out.window.push_back(Reg32(0x0563, 0x46001, false));
  }
  const CcdBWindow& w = row.windows[at];
  out.next.horizontal_start = w.horizontal_start;
  // Only the base line changes; `next.line` keeps its old value until CcdBSpeedWrites supplies
  // base line plus padding.
  out.next.base_line = w.base_line;
  out.next.vertical = w.vertical;
  out.next.frame_length = w.frame_length;
  const CcdBEntry window[] = {
      {0x1000, w.horizontal_start}, {0x2000, w.base_line}, {0x3000, w.vertical},
      {0x4000, w.frame_length},     {0x1300, w.width},     {0x1400, w.height}};
  AppendCcdBEntries(out.window, window);

  // The readout word: 0 at index 0; otherwise 1, then 0x2900 = 0 (sixth form: index 1 only).
  if (row.form == CcdBForm::kFive || row.form == CcdBForm::kSix) {
    const bool sixth = row.form == CcdBForm::kSix;
    CcdWrites& list = sixth ? out.window : out.readout;
    // Uses the state's index, since `at` is 0 on form five: index 2 there gives 0x2800 = 1, then
    // 0x2900 = 0.
    list.push_back(Reg32(0x2800, state.index == 0 ? 0 : 1, sixth));
    if (state.index != 0 && (!sixth || state.index == 1)) list.push_back(Reg32(0x2900, 0, sixth));
  }
  return out;
}

CcdWrites CcdBStopWrites(uint8_t row) {
  CcdWrites out;
  const FrameRow* frame = CcdBFrameRowOf(row);
  // Other stop forms get an empty list without even the pause; kStopRelease gets the pause alone.
  if (frame == nullptr ||
      (frame->stop_form != kStopRelease && frame->stop_form != kStopResetRelease))
    return out;
  if (frame->stop_form == kStopResetRelease) out.push_back(Reg32(0x0000, 3, false));
  out.push_back(Pause(10));
  return out;
}

}  // namespace ostrel::models::ccd
