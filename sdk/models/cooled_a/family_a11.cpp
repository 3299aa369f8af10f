#include "models/cooled_a/family_a11.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a10.h"
#include "models/common/family_a5.h"
#include "models/common/group_b_bodies.h"
#include "models/frame/cooling.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/step_list.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

namespace {

// ---- Sensor tables ---------------------------------------------------------------------

// The registers of the three configuration tables, in the camera's order: 26 of page 0,
// then pages 2, 4, 5, 6, 7 and 8, ending with 0x08B6 and 0x08B7. The rows the camera is
// known by (`DataOf` below) carry its values; the others are placeholder trims of
// registers the driver never writes otherwise (not the shutter, gain, high-gain pair,
// conversion gain, black level, window or start-up registers), to be replaced with the
// sensor maker's settings when a camera is at hand. The simulator takes any value.
constexpr std::array<uint16_t, kA11TableRows> TableRegisters() {
  std::array<uint16_t, kA11TableRows> r{};
  size_t i = 0;
  for (const uint16_t a : {0x0001, 0x0016, 0x001C, 0x0042, 0x0058, 0x0062}) r[i++] = a;
  for (uint16_t a = 0x0063; a <= 0x0072; ++a) r[i++] = a;
  for (const uint16_t a : {0x00C5, 0x00C6, 0x00CA, 0x00E9}) r[i++] = a;
  for (uint16_t a = 0x0200; a <= 0x0209; ++a) r[i++] = a;
  for (uint16_t a = 0x0430; a <= 0x0443; ++a) r[i++] = a;
  for (uint16_t a = 0x0510; a <= 0x052D; ++a) r[i++] = a;
  for (uint16_t a = 0x0610; a <= 0x0628; ++a) r[i++] = a;
  for (uint16_t a = 0x0710; a <= 0x072D; ++a) r[i++] = a;
  for (uint16_t a = 0x0880; a <= 0x0889; ++a) r[i++] = a;
  r[i++] = 0x08B6;
  r[i++] = 0x08B7;
  return r;
}
constexpr auto kTableRegisters = TableRegisters();
static_assert(kTableRegisters[25] == 0x00E9 && kTableRegisters[kA11TableRows - 1] == 0x08B7);

// The binned readouts share 41 rows that differ from the full readout (page 5 and the
// start of page 6); 18 rows of page 7 tell the two binned readouts apart, 13 of them also
// from the full readout in the 3 x 3 table.
constexpr bool SharedBinned(uint16_t reg) {
  return (reg >= 0x0510 && reg <= 0x052D) || (reg >= 0x0610 && reg <= 0x061A);
}
constexpr bool Page7Binned(uint16_t reg) {
  return reg >= 0x0710 && reg <= 0x0721;
}

// A placeholder trim: a value of the register's own.
constexpr uint8_t Trim(uint16_t reg) {
  return uint8_t((reg * 71 + 0x35) & 0xFF);
}

// By readout mode: sensor 0x0001, 0x0016, 0x001C, 0x0042.
constexpr std::array<uint8_t, 4> kTelling[3] = {{0x29, 0x02, 0x05, 0x22}, {0x39, 0x07, 0x03, 0x88}, {0x2F, 0x07, 0x02, 0x88}};

constexpr uint8_t DataOf(uint8_t mode, uint16_t reg) {
  switch (reg) {
    case 0x0001: return kTelling[mode][0];
    case 0x0016: return kTelling[mode][1];
    case 0x001C: return kTelling[mode][2];
    case 0x0042: return kTelling[mode][3];
    case 0x00C5:
    case 0x00C6:
    case 0x08B6:
    case 0x08B7: return 0x00;
    case 0x00CA: return 0x01;
    case 0x00E9: return 0x80;
    default: break;
  }
  if (mode != 0 && SharedBinned(reg)) return uint8_t(Trim(reg) ^ 0x10);
  if (mode == 1 && Page7Binned(reg)) return uint8_t(Trim(reg) ^ 0x20);
  if (mode == 2 && Page7Binned(reg) && reg < 0x0710 + 13) return uint8_t(Trim(reg) ^ 0x40);
  return Trim(reg);
}

using A11TableData = std::array<std::array<uint8_t, kA11TableRows>, 3>;
constexpr A11TableData BuildTables() {
  A11TableData t{};
  for (uint8_t m = 0; m < 3; ++m)
    for (size_t i = 0; i < kA11TableRows; ++i) t[m][i] = DataOf(m, kTableRegisters[i]);
  return t;
}
constexpr A11TableData kTables = BuildTables();

struct A11Byte {
  uint16_t reg;
  uint8_t data;
};
constexpr A11Byte kStartRows[] = {{0x00E9, 0x80}, {0x00D9, 0x60}, {0x04E6, 0x00}, {0x00C5, 0x00},
                                  {0x00C6, 0x00}, {0x0000, 0x04}, {0x00CA, 0x01}, {0x0002, 0x00},
                                  {0x0003, 0x01}, {0x0043, 0x02}, {0x00CE, 0x00}};

// A sensor row as a host pair.
constexpr ListTriple SensorA11(uint16_t reg, uint8_t data) {
  return step::Pair(uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data));
}

// ---- Line lengths ---------------------------------------------------------------------

// Base line lengths by level bucket (0, 1, 2 and above), link (USB 3, USB 2) and readout:
// 8-bit and deep. The 3 x 3 deep value on the fast USB 3 row is 800, not twice 450.
constexpr uint32_t kBase[3][2][3][2] = {
    {{{2200, 4400}, {1500, 3000}, {800, 1600}}, {{14160, 28320}, {7080, 14160}, {4440, 8880}}},
    {{{1650, 3300}, {1200, 2400}, {600, 1200}}, {{9480, 18960}, {4740, 9480}, {2972, 5944}}},
    {{{950, 1900}, {900, 1800}, {450, 800}}, {{7080, 14160}, {3540, 7080}, {2220, 4440}}}};

// ---- Start-up, trigger, flush -----------------------------------------------------------

constexpr uint8_t kSrcLowNoise = 1;
constexpr uint16_t kBodyModeSetupA11 = 1;
constexpr uint16_t kBodyStartRows = 2;

// The start-up: low noise (ignored), the start rows and the depth flag (each failure
// ends it), the readout, the continuous run in video mode (ignored), the stream enable,
// whose result is the start's.
constexpr Step kInit[] = {{.kind = StepKind::kWrite, .reg = 0xDF00, .src = kSrcLowNoise, .fail = OnFail::kIgnore},
                          step::Body(kBodyStartRows, OnFail::kReturn),
                          {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
                          step::Body(kBodyModeSetupA11, OnFail::kIgnore),
                          step::Wait(10),
                          step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
                          step::Write(0x0A00, 0xFFFF, OnFail::kIgnore),
                          step::Write(0xEE00, 1)};

// The flush: the hold in the directly issued form, the stream reset, the release, which
// runs on every exit once the hold was sent.
constexpr Step kFlushSteps[] = {step::Guarded(0xB200, 1, OnFail::kReturn), step::Wait(1),
                                {.kind = StepKind::kStreamReset, .fail = OnFail::kReturn}, step::Wait(30)};
constexpr Step kFlushClose[] = {step::Write(0xB200, 0, OnFail::kKeep), step::Wait(1)};
constexpr StepList kFlushA11{.steps = kFlushSteps, .close = kFlushClose, .close_from = 0};

constexpr Step kFlushStep = {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn};
constexpr Step kModeSettle[] = {step::Wait(20), {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
                                step::Wait(30)};

// The sensor's run state, written first by every trigger.
constexpr ListTriple kTriggerHead[] = {SensorA11(0x0000, 0x04), SensorA11(0x00C5, 0x00), SensorA11(0x00C6, 0x00), SensorA11(0x00CA, 0x01)};
// Above 1 s: the frame counted once, the sensor held; flushed; held by the camera and
// released; then the sensor's external exposure, 100 ms, the hold armed.
constexpr ListTriple kLongArm[] = {step::Pair(0xB600, 0), SensorA11(0x0002, 0x00),  step::Pair(0x0A00, 0),
                                   step::Pair(0x0A00, 1), step::Sleep(10),  step::Pair(0x0A00, 0),
                                   SensorA11(0x0002, 0x01)};
constexpr ListTriple kLongRelease[] = {step::Pair(0xB600, 1), step::Pair(0x0A00, 1)};
constexpr ListTriple kLongExit[] = {step::Sleep(5),   SensorA11(0x00CA, 0x00), step::Sleep(1),   SensorA11(0x00C5, 0x03),
                                    SensorA11(0x00C6, 0x01),  SensorA11(0x0000, 0x06), step::Sleep(100), step::Pair(0xB600, 1)};
constexpr Step kLong[] = {step::Table(kTriggerHead, OnFail::kReturn),
                          step::Table(kLongArm, OnFail::kReturn),
                          kFlushStep,
                          step::Wait(10),
                          step::BulkPairs(kLongRelease, OnFail::kIgnore),
                          step::Table(kLongExit, OnFail::kReturn),
                          step::Result0()};
// Up to 1 s: one frame counted, flushed, counted again.
constexpr ListTriple kSingleRows[] = {step::Pair(0xB600, 0), SensorA11(0x0002, 0x00), step::Pair(0x0A00, 0),
                                      step::Pair(0x0A00, 1), step::Sleep(10), SensorA11(0x0002, 0x00),
                                      step::Pair(0x0A00, 0), step::Sleep(1)};
constexpr Step kSingle[] = {step::Table(kTriggerHead, OnFail::kReturn), step::Table(kSingleRows, OnFail::kReturn),
                            kFlushStep, step::Wait(10), step::Write(0x0A00, 1, OnFail::kKeep)};
// Any other count: the hold cleared in the directly issued form, the count cleared,
// flushed, then the count.
constexpr ListTriple kCountRows[] = {SensorA11(0x0002, 0x00), step::Pair(0x0A00, 0), step::Sleep(1)};

// ---- Row ------------------------------------------------------------------------------------

// 68 bytes; frame counter at 48 and the 180 MHz tick count at 56.
constexpr VersionedTrailer kTrailer[] = {
    {0, {.length = 68, .from = FieldFrom::kBytesEnd, .counter_at = 20, .stamp_at = 12, .divisor = 180.0}}};

// Family A5's first-board cooler.

}  // namespace

const A11Row kCTecA11Color = {
    .frame = CooledFrameRow("CTecA11Color", 0x12E4, 0x12E5, cooled_b::kCoolBChipId, &cooled_b::kOpenUsbCoolB, kTrailer,
                            false)};

// ---- Arithmetic ------------------------------------------------------------------------------

uint32_t A11LineLength(bool usb3, uint8_t mode, bool deep, uint16_t level) {
  const uint32_t c = kBase[std::min<uint16_t>(level, 2)][usb3 ? 0 : 1][std::min<uint8_t>(mode, 2)][deep ? 1 : 0];
  return std::min<uint32_t>(c * 10 / (uint32_t(level) + 1), 0xFFFE);
}

A11Exposure A11ExposureOf(uint32_t time_us, uint32_t line, uint32_t height, uint8_t mode, bool low_noise) {
  A11Exposure e;
  const uint32_t f = low_noise ? 36 : 72;
  double n = 0;
  if (line != 0) n = std::floor(double(time_us) * f / line + 0.5);
  e.lines = std::max<uint32_t>(n > double(0xFFFFFFFFu) ? 0 : uint32_t(n), 1);
  const uint32_t v0 = height + 56;
  // The 2 x 2 readout keeps three lines after the shutter, the others two.
  const uint32_t tail = mode == 1 ? 3 : 2;
  if (e.lines < v0 - tail) {
    e.shutter = (v0 - e.lines) / 2;
    e.frame = v0;
  } else {
    e.shutter = tail;
    e.frame = uint32_t(std::min<uint64_t>(uint64_t(e.lines) + tail, 0xFFFFFFFFull - tail));
  }
  const uint64_t bits = uint64_t(line) * e.frame - uint64_t(f) * 300000;
  e.long_count = int64_t(bits);
  SensorByte(e.list, 0x0005, e.shutter & 0xFF);
  SensorByte(e.list, 0x0006, (e.shutter >> 8) & 0x7F);
  e.list.Fpga(0x4000, e.frame >> 16).Fpga(0x5000, e.frame & 0xFFFF);
  e.list.Fpga(0x4400, uint32_t(bits >> 32) & 0xFFFF)
      .Fpga(0x4500, uint32_t(bits >> 16) & 0xFFFF)
      .Fpga(0x4600, uint32_t(bits) & 0xFFFF);
  return e;
}

HwList A11GainList(uint16_t gain_percent, bool high_conversion_gain) {
  const uint16_t v = GainCodeOf(kInverse12BitGain, gain_percent);
  const bool high = v >= 3580;
  HwList l;
  SensorByte(l, 0x003D, v & 0xFF);
  SensorByte(l, 0x003E, (v >> 8) & 0x0F);
  SensorByte(l, 0x003F, v & 0xFF);
  SensorByte(l, 0x0040, (v >> 8) & 0x0F);
  SensorByte(l, 0x041F, high ? (high_conversion_gain ? 0x1D : 0x0E) : 0x00);
  return SensorByte(l, 0x05E2, high ? 0x01 : 0x00);
}

HwList A11ConversionGainList(int32_t conversion_gain) {
  const uint8_t c = (conversion_gain & 0xFF) != 0 ? 1 : 0;
  HwList l;
  SensorByte(l, 0x05E1, c);
  SensorByte(l, 0x05A6, 0x29 + c);
  return SensorByte(l, 0x05A8, c != 0 ? 0x29 : 0x27);
}

HwList A11BlackLevelList(uint16_t level, bool deep) {
  const uint16_t v = deep ? level : uint16_t(level * 64 + 32);
  HwList l;
  SensorByte(l, 0x005C, v & 0xFF);
  return SensorByte(l, 0x005D, (v >> 8) & 0x3F);
}

HwList A11WindowList(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  struct Form {
    uint16_t y_mul, y_add, x_add, code;
  };
  constexpr Form kForms[3] = {{1, 59, 8, 0x33}, {2, 61, 12, 0x2F}, {3, 63, 10, 0x21}};
  const Form& f = kForms[mode <= 2 ? mode : 0];
  const uint16_t v = uint16_t(f.y_mul * y + f.y_add);
  const uint32_t rows = (h + 40) / 2;
  HwList l;
  SensorByte(l, 0x0022, v & 0xFF);
  SensorByte(l, 0x0023, (v >> 8) & 0x3F);
  SensorByte(l, 0x0024, rows & 0xFF);
  SensorByte(l, 0x0025, (rows >> 8) & 0x3F);
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, (x + f.x_add) / 4).Fpga(0xA800, f.code);
}

HwList A11TableList(uint8_t mode) {
  const uint8_t m = mode <= 2 ? mode : 0;
  HwList l;
  for (size_t i = 0; i < kA11TableRows; ++i) SensorByte(l, kTableRegisters[i], kTables[m][i]);
  return l;
}

HwList A11StartList() {
  HwList l;
  for (const A11Byte& b : kStartRows) SensorByte(l, b.reg, b.data);
  return l;
}

// ---- Driver ----------------------------------------------------------------------------------

class CTecA11::Steps final : public StepHooks {
 public:
  explicit Steps(CTecA11& d) : d_(d) {}
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.PlbIsHighDepth() ? 1 : 0;
      case kSrcLowNoise: return d_.PlbIsLowNoise() ? 1 : 0;
      default: return 0;
    }
  }
  HRESULT Body(const Step& s) override {
    if (s.id == kBodyModeSetupA11) return d_.WriteModeSetupA11();
    if (s.id == kBodyStartRows) return d_.SendPairs(A11StartList());
    return E_NOTIMPL;
  }

 private:
  CTecA11& d_;
};

CTecA11::CTecA11(const A11Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledModel<CTecA11>(row.frame, model, config, path) {}

CTecA11::~CTecA11() = default;

uint32_t CTecA11::GetCaps() {
  return CUsb::GetCaps() | 0x1u;
}

HRESULT CTecA11::ReadFpgaVersion(uint16_t* version) {
  // The board keeps no version word: it answers at each query.
  return ReadFpgaVersionNow(*this, version);
}

BoardControls CTecA11::Controls() const {
  return BoardControls{.first = &kThreeReadoutCoolerFirst};
}

// ---- Start and stop --------------------------------------------------------------------------

HRESULT CTecA11::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, kInit);
}

void CTecA11::ShutdownCamera() {
  (void)WriteRegister(this, 0x0A00, 0);
  (void)WriteSensorReg8(this, 0x0000, 0x01);  // sensor standby
  (void)SetFanSpeed(0);                       // the fan, and with it the cooler, off
}

// ---- Readout, window, transfer ---------------------------------------------------------------

HRESULT CTecA11::WriteModeSetupA11() {
  const uint8_t mode = Mode() <= 2 ? Mode() : 0;
  HwList rows;
  rows.Fpga(0x2000, mode);
  if (mode == 0) rows.Fpga(0x0300, 2);
  rows.Append(A11TableList(mode).triples());
  (void)SendPairs(rows);  // row by row, stopping quietly at a refused row
  const ResolutionEntry& res = Cam::m_model->restab[mode];
  return SetSensorWindowA11(res.width, res.height, 0, 0);
}

HRESULT CTecA11::WriteLineTransferA11(uint32_t w, uint32_t h) {
  return WriteLineTransfer(*this, A5LineTransfer(w, h, PlbIsHighDepth()));
}

HRESULT CTecA11::SetSensorWindowA11(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendPairs(A11WindowList(Mode(), w, h, x, y));
  return SetSpeed(m_speed, true);
}

RoiRect CTecA11::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Cam::m_model->restab[Mode()];
  return A10AlignRoi(rect, res.width, res.height);
}

void CTecA11::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& res = Cam::m_model->restab[Mode()];
  const RoiRect r = RegionOrFrame(rect, res.width, res.height);
  (void)SetSensorWindowA11(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left),
                           uint32_t(r.top));
}

// ---- Exposure, gain, speed, depth ------------------------------------------------------------

HRESULT CTecA11::SetExpoTimeInternal(uint32_t time) {
  const A11Exposure e = A11ExposureOf(time, m_line_length.load(std::memory_order_relaxed),
                                      m_window_h.load(std::memory_order_relaxed), Mode(), PlbIsLowNoise());
  return SendBulkPairs(e.list);
}

HRESULT CTecA11::SetExpoGainInternal(uint16_t gain) {
  return SendBulkPairs(A11GainList(gain, PlbGetCG() != 0));
}

HRESULT CTecA11::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)WriteLineTransferA11(m_window_w.load(std::memory_order_relaxed), m_window_h.load(std::memory_order_relaxed));
  const bool deep = PlbIsHighDepth();
  const uint32_t l = A11LineLength(Usb3(), Mode(), deep, level);
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x8000, uint16_t(l));
  return WriteRegister(this, 0x1D00, deep ? 2000 : 400);
}

void CTecA11::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)WriteLineTransferA11(m_window_w.load(std::memory_order_relaxed), m_window_h.load(std::memory_order_relaxed));
  (void)SetSpeed(m_speed, true);
}

HRESULT CTecA11::SetConversionGain(int32_t mode) {
  const HwList l = A11ConversionGainList(mode);
  const std::vector<HwTriple>& rows = l.triples();
  (void)WriteRegister(this, rows[0].reg, rows[0].value);
  (void)WriteRegister(this, rows[1].reg, rows[1].value);
  return WriteRegister(this, rows[2].reg, rows[2].value);
}

HRESULT CTecA11::SetBlackLevel(int32_t level) {
  return SendBulkPairs(A11BlackLevelList(uint16_t(level), PlbIsHighDepth()));
}

HRESULT CTecA11::SetLowNoiseInternal(int32_t /*on*/) {
  // The stream stopped and flushed, low noise switched, the whole start-up again, the
  // conversion gain and the gain restored. The first failed step is answered (so a
  // caller is never told a start-up took that did not); every step runs regardless.
  HRESULT first = S_OK;
  const auto keep = [&first](HRESULT hr) {
    if (SUCCEEDED(first) && FAILED(hr)) first = hr;
  };
  keep(WriteRegister(this, 0x0A00, 0));
  keep(WriteSensorReg8(this, 0x0000, 0x01));
  keep(DdrFlush());
  win::SleepMs(100);
  keep(WriteRegister(this, 0xDF00, PlbIsLowNoise() ? 1 : 0));
  win::SleepMs(100);
  keep(InitSensor());
  keep(SetConversionGain(PlbGetCG()));
  keep(CallExpoProcGain());
  return SUCCEEDED(first) ? S_OK : first;
}

// ---- Trigger --------------------------------------------------------------------------------

HRESULT CTecA11::DdrFlush() {
  NoStepHooks hooks;
  return RunSteps(*this, hooks, kFlushA11);
}

HRESULT CTecA11::SoftwareTrigger(uint16_t count) {
  Steps hooks(*this);
  switch (SingleFramePathOf(count, PlbGetExpoTime(), kA11MediumSingleUs, kA11LongSingleUs)) {
    case SingleFramePath::kLong: return RunSteps(*this, hooks, kLong);
    case SingleFramePath::kSingle: return RunSteps(*this, hooks, kSingle);
    case SingleFramePath::kCount: break;
  }
  const Step steps[] = {step::Table(kTriggerHead, OnFail::kReturn), step::Guarded(0xB600, 0, OnFail::kReturn),
                        step::Table(kCountRows, OnFail::kReturn),    kFlushStep,
                        step::Wait(10),                              step::Write(0x0A00, count, OnFail::kReturn),
                        step::Result0()};
  return RunSteps(*this, hooks, steps);
}

void CTecA11::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(Trigger() ? 0 : 0xFFFF);
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, kModeSettle);
}

}  // namespace ostrel::models::cooled_a
