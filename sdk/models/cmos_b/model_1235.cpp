#include "models/cmos_b/model_1235.h"

#include <algorithm>

#include "base/usb/c2630_protocol.h"
#include "models/cmos_b/deferred_speed.h"
#include "models/cmos_b/sensor_3m_8bit.h"
#include "models/common/c2630_still_hooks.h"
#include "models/common/frame_row_named.h"
#include "models/frame/open_form.h"
#include "models/frame/step_list.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

using cmos_a::BridgeTiming;
using cmos_a::C2630Region;
using cmos_a::C2630Row;
using cmos_a::Resolution2630;

constexpr cmos_a::C2630RoiRule kRoiRule1235 = {.grid = 8, .min_width = 0, .min_height = 0};
// Firmware below this revision wants 50 ms after the close and before a still start-up.
constexpr uint16_t kSlowFirmwareBelow1235 = 2;
constexpr uint32_t kSlowFirmwareWait1235Ms = 50;
constexpr uint32_t kRegionHoldWait1235Ms = 50;

// The interface chip's older 43-pair programme; its sensor-dependent 0x275A is not
// known for this sensor and stays 0.
const cmos_a::OlderBridgeProgramme kBridge1235 = cmos_a::OlderBridgeProgrammeOf(0);

// The sensor's start rows: clock to fastest, reset pulsed, then the fixed set-up.
constexpr uint16_t kStart1235[] = {0x0A, 0x8000, 0x0D, 0x0001, 0xFFFF, 10,     0x0D, 0x0000, 0xFFFF,
                                   10,   0x20,   0x0000, 0x1E, 0x8040, 0x4E, 0x0030, 0x49, 0x0000};
static_assert(std::size(kStart1235) == 2 * 9);

// Clocks per microsecond by speed level (the sensor clock 48 MHz divided by 4, 2, 2, 1...).
constexpr uint32_t kClocksPerUs1235[] = {12, 24, 24, 48};

// Clock mode by level, and {Hb, Vb} by level for the full and the reduced readouts.
constexpr uint16_t kClockMode1235[] = {0x8002, 0x8001, 0x8001, 0x8000, 0x8000, 0x8000};
struct Blank1235 {
  uint16_t h, v;
};
constexpr Blank1235 kBlankFull1235[] = {{899, 100}, {1299, 150}, {899, 100}, {1299, 200}, {899, 100}, {100, 25}};
constexpr Blank1235 kBlankReduced1235[] = {{349, 150}, {449, 200}, {349, 150}, {549, 250}, {449, 200}, {100, 25}};

// Per resolution index: the line's fixed clocks (B, D, E), the padding of the width, the
// sensor window's multiplier and offsets, the row/column mode, the interface chip's crop.
struct Readout1235 {
  uint16_t b, d, e;
  uint16_t pad;
  uint16_t scale;
  uint16_t row_off, col_off;
  int16_t rows_add;
  uint16_t mode;
  uint16_t crop;
  uint16_t frame_add;  // rows per frame beyond blanking and height
};
constexpr Readout1235 kReadout1235[] = {
    {38, 316, 331, 9, 1, 16, 27, 8, 0x00, 4, 9},
    {22, 632, 673, 4, 2, 16, 28, 7, 0x11, 2, 4},
    {14, 948, 999, 4, 3, 18, 30, 11, 0x22, 2, 4},
};
const Readout1235& ReadoutOf1235(uint8_t index) { return kReadout1235[index < std::size(kReadout1235) ? index : 0]; }

// The start's chip-id wait: the first read at once, then every 50 ms for 2 s; only the
// first byte must match; the time-out is logged.
constexpr OpenForm ChipIdWait1235() {
  OpenForm form = cmos_a::SensorIdWait2630(0x0000, 0, 50, /*logged=*/true);
  form.id_mask = kChipIdMask1235;
  return form;
}

// The still switch: the stream held, the slow firmware's pause, the whole start-up and
// the gain again; the first failure ends it and is answered, and the stream is let go
// on every exit.
constexpr uint16_t kSlowFirmwareBody1235 = 0x01;
constexpr Step kStillSteps1235[] = {step::Body(step_body::kSetResolution),
                                    {.kind = StepKind::kLegacyInit, .value = 4, .fail = OnFail::kReturn},
                                    step::Body(kSlowFirmwareBody1235),
                                    step::Body(step_body::kStartup, OnFail::kReturn),
                                    step::Body(step_body::kExpoGain, OnFail::kReturn)};
constexpr Step kStillClose1235[] = {step::LegacyInit(3)};
constexpr StepList kStill1235 = {kStillSteps1235, kStillClose1235, 1};

}  // namespace

// The still form's bodies: those of every C2630 driver, and the slow firmware's pause.
class Still1235Hooks final : public StepHooks {
 public:
  Still1235Hooks(CModel1235& d, uint8_t resolution) : d_(d), shared_(d, resolution) {}
  HRESULT Body(const Step& s) override {
    if (s.id != kSlowFirmwareBody1235) return shared_.Body(s);
    if (d_.revision() < kSlowFirmwareBelow1235) win::SleepMs(kSlowFirmwareWait1235Ms);
    return S_OK;
  }

 private:
  CModel1235& d_;
  cmos_a::C2630StillHooks<CModel1235> shared_;
};

// ---- Arithmetic ----------------------------------------------------------------------

uint16_t ShutterLines1235(uint32_t time_us, uint16_t line_length, uint16_t level) {
  const uint32_t c = kClocksPerUs1235[std::min<size_t>(level, std::size(kClocksPerUs1235) - 1)];
  return uint16_t(ShutterLinesAt3m(time_us, c, line_length) & 0xFFFF);
}

uint16_t PaddedWidth1235(uint8_t index, uint16_t width) { return uint16_t(width + ReadoutOf1235(index).pad); }

Speed1235 SpeedOf1235(uint8_t index, uint16_t level, uint16_t padded_width) {
  const size_t l = std::min<size_t>(level, std::size(kClockMode1235) - 1);
  const Readout1235& r = ReadoutOf1235(index);
  const Blank1235 b = (index == 1 || index == 2) ? kBlankReduced1235[l] : kBlankFull1235[l];
  const uint16_t s = uint16_t(b.h + padded_width + r.b);
  // The sensor compares in 16 bits: a sum that wraps below the least line falls back to it.
  const uint16_t with_window = uint16_t(r.e + s), least = uint16_t(r.e + r.d);
  return {kClockMode1235[l], b.h, b.v, with_window > least ? with_window : least};
}

std::array<uint16_t, 12> WindowRows1235(uint8_t index, uint16_t h, uint16_t x, uint16_t y,
                                        uint16_t padded_width) {
  const Readout1235& r = ReadoutOf1235(index);
  const uint16_t k = r.scale;
  return {0x01, uint16_t(k * y + r.row_off),
          0x02, uint16_t(k * x + r.col_off),
          0x03, uint16_t(k * h + r.rows_add),
          0x04, uint16_t(k * padded_width - 1),
          0x22, r.mode,
          0x23, r.mode};
}

BridgeTiming InterfaceWindow1235(uint8_t index, uint16_t w, uint16_t h, const Speed1235& speed,
                                 uint16_t padded_width) {
  const Readout1235& r = ReadoutOf1235(index);
  return {.width = w,
          .h_crop = r.crop,
          .height = h,
          .v_crop = r.crop,
          .line_length = speed.line_length,
          .h_blank = uint16_t(speed.line_length - padded_width),
          .frame_length = uint16_t(speed.v_blank + h + r.frame_add),
          .v_blank = speed.v_blank,
          .t = {100, 160, 176, 0x55F0, 0x5600}};
}

// ---- Row -----------------------------------------------------------------------------

const C2630Row& RowCModel1235() {
  static const C2630Row row{cmos_a::FrameRowNamed("CModel1235"), {{{2048, 1536}, {1024, 768}, {680, 510}}}, false,
                            kRoiRule1235};
  return row;
}

// ---- Driver --------------------------------------------------------------------------

CModel1235::~CModel1235() = default;

void CModel1235::CloseUSB() {
  const uint16_t firmware = revision();
  C2630::CloseUSB();
  if (firmware < kSlowFirmwareBelow1235) win::SleepMs(kSlowFirmwareWait1235Ms);
}

HRESULT CModel1235::WriteStartRows() { return WriteSensor(kStart1235); }

HRESULT CModel1235::InitSensor() {
  HRESULT hr = BeginStartup(kBridge1235, ChipIdWait1235(), kChipId1235);
  if (SUCCEEDED(hr)) hr = WriteStartRows();
  if (FAILED(hr)) return hr;
  const Resolution2630 r = Current();
  return SetReadoutWindow(r.width, r.height, 0, 0);
}

HRESULT CModel1235::SetReadoutWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  const uint8_t index = uint8_t(m_resolution);
  m_padded_width = PaddedWidth1235(index, w);
  (void)SetSpeedInternal(m_speed, true);
  const Speed1235 speed = SpeedOf1235(index, m_speed, m_padded_width);
  (void)WriteSensor(WindowRows1235(index, h, x, y, m_padded_width));
  (void)cmos_a::WriteBridgeTiming(*this, InterfaceWindow1235(index, w, h, speed, m_padded_width), /*masked=*/true);
  return CallExpoProcTime();
}

// Every step runs whatever the one before answered: the stream held by legacy step 4 is
// let go at the end in any case.
HRESULT CModel1235::ApplyRoi(const RoiRect& rect) {
  const Resolution2630 r = Current();
  RoiRect a = rect;
  if (a == RoiRect{}) a = {0, 0, r.width, r.height};
  const C2630Region g{uint16_t(a.right - a.left), uint16_t(a.bottom - a.top), uint16_t(a.left), uint16_t(a.top)};
  (void)bLegacyInit(4);
  win::SleepMs(kRegionHoldWait1235Ms);
  (void)Set2630Format(*this, g.width, g.height);
  (void)bLegacyInit(2);
  (void)cmos_a::WriteBridge(*this, kBridge1235);
  (void)WriteStartRows();
  (void)SetReadoutWindow(g.width, g.height, g.x, g.y);
  (void)CallExpoProcGain();
  (void)bLegacyInit(3);
  return S_OK;
}

HRESULT CModel1235::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  Still1235Hooks hooks(*this, resolution);
  const HRESULT hr = RunSteps(*this, hooks, kStill1235);
  m_resolution_link = m_resolution;
  return hr;
}

// ---- Settings ------------------------------------------------------------------------

HRESULT CModel1235::SetExpoTimeInternal(uint32_t time) {
  return CmosRegWrite(0x09, ShutterLines1235(time, line_length(), m_speed));
}

HRESULT CModel1235::SetExpoGainInternal(uint16_t gain) { return WriteSensor(GainWords3m(gain)); }

HRESULT CModel1235::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const Speed1235 s = SpeedOf1235(uint8_t(m_resolution), level, m_padded_width);
  (void)CmosRegWrite(0x0A, s.clock_mode);
  m_v_blank = s.v_blank;
  m_line_length.store(s.line_length, std::memory_order_relaxed);
  (void)CmosRegWrite(0x05, s.h_blank);
  return CmosRegWrite(0x06, s.v_blank);
}

HRESULT CModel1235::SetSpeed(uint16_t speed, bool force) {
  return DeferSpeedToRegion(m_speed, m_roi_changed, speed, force);
}

}  // namespace ostrel::models::cmos_b

// ---- Factory -------------------------------------------------------------------------
