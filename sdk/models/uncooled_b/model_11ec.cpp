#include "models/uncooled_b/model_11ec.h"

#include <algorithm>
#include <vector>

#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_a8.h"
#include "models/frame/roi_align.h"
#include "models/common/chip_183a.h"
#include "models/uncooled_b/model_11a0.h"

namespace ostrel::models::uncooled_b {
namespace {

// Driver sources and bodies of the start-up.
constexpr uint8_t kSrcFan11EC = 1;              // the pipeline's fan level
constexpr uint16_t kBodyResolution11EC = 1;     // WriteResolutionTable

constexpr Step Sourced11EC(uint16_t reg, uint8_t src, OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = reg, .src = src, .fail = fail};
}
constexpr Step Page0(uint8_t offset, OnFail fail) {
  return {.kind = StepKind::kWindowPage, .reg = offset, .value = 0, .fail = fail};
}

// The start-up: the sensor's 30-row table (a refused row ends it), the sample path and
// the sensor's 0:02, 0:08 and 0:1A cleared (not looked at), the readout, the run control
// (a refused row ends it), the stream in video mode, then the fan word answers.
constexpr Step kInit11EC[] = {step::Table(kStartTable11a0, OnFail::kReturn),
                              Sourced11EC(kDepth11a0, step_src::kDepth, OnFail::kIgnore),
                              Page0(0x02, OnFail::kIgnore),
                              Page0(0x08, OnFail::kIgnore),
                              Page0(0x1A, OnFail::kIgnore),
                              step::Body(kBodyResolution11EC, OnFail::kIgnore),
                              step::Table(kRunControl11a0, OnFail::kReturn),
                              step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                              {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kIgnore},
                              Sourced11EC(kFan11a0, kSrcFan11EC, OnFail::kKeep)};

// After a trigger-mode change; nothing is reported.
constexpr Step kModeSettle11EC[] = {step::Wait(20), {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
                                    step::Wait(30)};

}  // namespace

const LineTable11EC kLines11EC = {{
    {{{{{2160, 4320}, {1560, 3150}, {750, 1260}, {600, 600}}},
      {{{21600, 43200}, {15600, 31500}, {6000, 12000}, {2400, 4800}}}}},
    {{{{{1440, 2880}, {1040, 2100}, {500, 840}, {400, 400}}},
      {{{14400, 28800}, {10400, 21000}, {4000, 8000}, {1600, 3200}}}}},
    {{{{{750, 1500}, {690, 1400}, {380, 630}, {300, 300}}},
      {{{7500, 15000}, {6900, 14000}, {3000, 6000}, {1200, 2400}}}}},
    {{{{{500, 1000}, {400, 800}, {250, 420}, {200, 200}}},
      {{{5000, 10000}, {5200, 10500}, {2000, 4000}, {800, 1600}}}}},
}};

const Row11EC kCModel11EC{.frame = onboard_isp::CModelFrameRow("CModel11EC"),
                          .law = Law11EC::k41Offset,
                          .lines = &kLines11EC,
                          .deep_full_crop = true,
                          .min_roi_height = 32};
const Row11EC kCModel11E6{.frame = onboard_isp::CModelFrameRow("CModel11E6"),
                          .law = Law11EC::k48Rounded,
                          .lines = nullptr,
                          .deep_full_crop = false,
                          .min_roi_height = 160};

// ---- Arithmetic ---------------------------------------------------------------------------

uncooled_a::ShutterTiming Exposure11EC(Law11EC law, uint32_t time_us, uint32_t line_length, uint8_t index,
                                       uint32_t frame_height) {
  // 11E6 counts as the first board's 8-bit path does on both paths: from the window
  // height + 80 in the full readout.
  if (law == Law11EC::k48Rounded) return Exposure11a0(time_us, line_length, index, false, frame_height);
  // 11EC: an exposure shorter than the readout's offset is no lines, not a wrapped count
  // of some 90 s, and 41 t stays exact past 104 s.
  uint64_t n = 0;
  if (line_length != 0) {
    const uint64_t k = index == 0 ? 209 : index == 1 ? 157 : 135;
    const uint64_t a = uint64_t(time_us) * 41;
    n = std::min<uint64_t>(a > k ? (a - k) / line_length : 0, 0xFFFFFFFFu);
  }
  const uint32_t lines = uint32_t(std::max<uint64_t>(n, index >= 3 ? 8 : 4));
  static constexpr uint32_t kFrameOfIndex[] = {0, 2240, 3713, 3744};
  const uint32_t base = index == 0 ? frame_height + 60 : kFrameOfIndex[std::min<uint8_t>(index, 3)];
  return uncooled_a::CountBackLines(lines, base, 15);
}

HwList ExposureList11EC(const uncooled_a::ShutterTiming& timing) { return ExposureList11a0(timing); }

uint32_t LineLength11EC(const Row11EC& row, uint16_t level, uint8_t index, bool usb3, bool deep, uint32_t width) {
  if (row.lines == nullptr) return uint32_t(cooled_a::A8LineLength(level, index, usb3, deep, width));
  if (level > 3) return 2160;
  return (*row.lines)[level][usb3 ? 0 : 1][std::min<uint8_t>(index, 3)][deep ? 1 : 0];
}

HwList WindowRows11E6(uint8_t index, bool deep, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  if (index != 0 || !deep) return cooled_a::A8WindowRows(index, w, h, x, y);
  HwList l;
  return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, (x >> 2) + 30).Fpga(0xA800, y + 41);
}

RoiRect AlignRoi11EC(const RoiRect& rect, uint8_t index, int32_t min_height, int32_t width, int32_t height) {
  const RoiGrid grid{.column_step = 8, .row_step = 4, .min_width = 240, .min_height = min_height,
                     .snap_only = index != 0};
  return AlignRegion(rect, grid, width, height);
}

// ---- Driver -------------------------------------------------------------------------------

CModel11EC::CModel11EC(const Row11EC& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel11EC>(row.frame, model, config, path), m_row(row) {}

CModel11EC::~CModel11EC() = default;

const ResolutionEntry& CModel11EC::Resolution() const { return Cam::m_model->restab[std::min<uint8_t>(mode(), 3)]; }

uint32_t CModel11EC::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcFan11EC: return uint32_t(m_fan_speed) & 0xFFFF;
    default: return 0;
  }
}

HRESULT CModel11EC::Body(const Step& step) {
  if (step.id == kBodyResolution11EC) return WriteResolutionTable();
  return E_NOTIMPL;
}

// ---- Start, stop, readout -----------------------------------------------------------------

HRESULT CModel11EC::InitSensor() { return RunSteps(*this, *this, kInit11EC); }

void CModel11EC::ShutdownCamera() {
  (void)WriteRegister(this, kFan11a0, 0);
  (void)SoftwareTrigger(0);
}

// The full readout's rows go as one list; the other readouts' mode rows as one list and
// the sample path after them whatever became of it.
HRESULT CModel11EC::WriteResolutionTable() {
  const uint8_t index = mode();
  if (index > 3) return S_OK;
  const HwList modes = cooled_a::A8ModeList(cooled_a::A8Board::kFirst, index, PlbIsHighDepth());
  const std::vector<HwTriple>& rows = modes.triples();
  HwList head;
  head.Append(std::span<const HwTriple>(rows.data(), index == 0 ? rows.size() : rows.size() - 1));
  (void)SendPairs(head);
  if (index != 0) (void)WriteRegister(this, rows.back().reg, rows.back().value);
  const ResolutionEntry& res = Resolution();
  (void)WriteWindow(res.width, res.height, 0, 0);
  return SetSpeed(m_speed, true);
}

// ---- Window, region, speed, depth ---------------------------------------------------------

HRESULT CModel11EC::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h = h, m_window_x = x, m_window_y = y;
  // The full readout's frame counts from the window height; the speed re-application
  // inside the writer sends the exposure against it.
  if (mode() == 0) m_frame_height.store(h, std::memory_order_relaxed);
  const bool deep = PlbIsHighDepth();
  cooled_a::A8WindowCaller caller{.usb = *this,
                                  .index = mode(),
                                  .deep = deep,
                                  .video = !Trigger(),
                                  .trigger = [this](uint16_t n) { return SoftwareTrigger(n); },
                                  .speed = [this] { return SetSpeed(m_speed, true); }};
  if (!m_row.deep_full_crop) {
    caller.rows = [deep](uint8_t index, uint32_t rw, uint32_t rh, uint32_t rx, uint32_t ry) {
      return WindowRows11E6(index, deep, rw, rh, rx, ry);
    };
  }
  return cooled_a::SetSensorWindow10(caller, w, h, x, y);
}

RoiRect CModel11EC::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Resolution();
  return AlignRoi11EC(rect, mode(), m_row.min_roi_height, int32_t(res.width), int32_t(res.height));
}

void CModel11EC::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& res = Resolution();
  const RoiRect r = RegionOrFrame(rect, res.width, res.height);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// L is kept before the write: the exposure that follows uses it even when the write fails.
HRESULT CModel11EC::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength11EC(m_row, level, mode(), Usb3(), PlbIsHighDepth(), window_width());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, kLineLength11a0, uint16_t(l));
}

void CModel11EC::SetHighBitDepth(bool deep) {
  (void)cooled_a::SetPixelDepthWin10(*this, mode(), PlbIsHighDepth(), deep, [this] {
    return WriteWindow(window_width(), m_window_h, m_window_x, m_window_y);
  });
}

// ---- Exposure, gain, black level, fan, thermometer ----------------------------------------

HRESULT CModel11EC::SetExpoTimeInternal(uint32_t time) {
  return SendPairs(ExposureList11EC(Exposure11EC(m_row.law, time, line_length(), mode(), frame_height())));
}

HRESULT CModel11EC::SetExpoGainInternal(uint16_t gain) { return SendPairs(GainList11a0(gain)); }

HRESULT CModel11EC::SetBlackLevel(int32_t level) {
  return uncooled_a::SetBlackLevel0045(*this, level, PlbIsHighDepth());
}

HRESULT CModel11EC::SetFanSpeed(int32_t speed) { return WriteRegister(this, kFan11a0, uint16_t(speed)); }

HRESULT CModel11EC::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  return uncooled_a::ReadBoardTenths(*this, temperature);
}

// ---- Trigger ------------------------------------------------------------------------------

// Above 5 s only a single frame runs (the long exposure): a count other than 0, 1 and
// 0xFFFF cannot be honoured; it writes nothing and answers 0, as callers of these
// cameras have always been answered.
HRESULT CModel11EC::SoftwareTrigger(uint16_t count) {
  const uint32_t exposure = PlbGetExpoTime();
  if (exposure > kLongExposure11EC && count != 0 && count != 1 && count != 0xFFFF) return S_OK;
  return cooled_a::A8Trigger(*this, cooled_a::kA8TriggerFirst, m_long_exposure, exposure, count);
}

void CModel11EC::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(Trigger() ? 0 : 0xFFFF);
  (void)RunSteps(*this, *this, kModeSettle11EC);
}

}  // namespace ostrel::models::uncooled_b
