#include "models/onboard_isp/cmodel_13ad.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/usb/vendor_request.h"
#include "models/common/chip_294a.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/sensor_rows.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/onboard_isp/chip_1252_isp.h"

namespace ostrel::models::onboard_isp {

using cooled_a::R;
using cooled_a::SensorByte;
using cooled_a::SensorRow;
using uncooled_a::ShutterTiming;

namespace {

constexpr uint16_t kStream13AD = 0x0A00;  // 0xFFFF: frames flow; 0 holds them
constexpr uint16_t kModeRegister13AD = 0x2000;
constexpr uint16_t kLineDone13AD = 6000;  // the camera's word after a line-length change
constexpr uint32_t kLineClock13AD = 72;
constexpr uint32_t kMargin13AD = 12;
constexpr uint32_t kShortMargin13AD = 9;  // the count-back ends 9 lines before V0

// Bodies of the start list.
constexpr uint16_t kBodyReadoutMode13AD = 0x10;
constexpr uint16_t kBodyIspInit13AD = 0x11;

// Composed sensor rows as the bulk pair request takes them: the camera's window pairs.
template <size_t N>
constexpr std::array<ListTriple, N> Pairs(const std::array<SensorRow, N>& rows) {
  std::array<ListTriple, N> t{};
  for (size_t i = 0; i < N; ++i) t[i] = cooled_a::HostRow(rows[i]);
  return t;
}

// The start's tables, verbatim.
constexpr SensorRow kStartA13AD[] = {
    R(0x0050, 0x01), R(0x0201, 0x88), R(0x0387, 0x00), R(0x0268, 0x33), R(0x0269, 0x00), R(0x026A, 0x33),
    R(0x026B, 0x00), R(0x026C, 0x33), R(0x026D, 0x00), R(0x0206, 0x07), R(0x078F, 0xFF), R(0x2033, 0x10),
    R(0x2034, 0x10), R(0x2037, 0x00), R(0x2038, 0x00), R(0x0003, 0x01), R(0x020A, 0x2D), R(0x083A, 0x8A),
    R(0x083B, 0x00), R(0x0843, 0x8A), R(0x0844, 0x00), R(0x0214, 0x15), R(0x0215, 0x00), R(0x021A, 0x15),
    R(0x021B, 0x00), R(0x0220, 0x15), R(0x0221, 0x00), R(0x022E, 0x0C), R(0x022F, 0x00), R(0x0234, 0x11),
    R(0x0235, 0x00), R(0x023A, 0x18), R(0x023B, 0x00), R(0x07B1, 0x00), R(0x07D1, 0x00), R(0x1A0B, 0x01),
    R(0x07E1, 0x01), R(0x000C, 0x01)};
constexpr SensorRow kStartB13AD[] = {R(0x0002, 0x01), R(0x1900, 0x01), R(0x1F06, 0x02),
                                                   R(0x1F0A, 0x00), R(0x0006, 0x00), R(0x0001, 0x00),
                                                   R(0x0012, 0x00), R(0x0013, 0x00), R(0x0014, 0x00),
                                                   R(0x0015, 0x00)};
constexpr auto kStartPairsA13AD = cooled_a::HostTable(kStartA13AD);
constexpr auto kStartPairsB13AD = cooled_a::HostTable(kStartB13AD);
static_assert(kStartPairsA13AD.size() == 38 && kStartPairsB13AD.size() == 10);

// The readout tables, 53 rows each: the camera's first rows and its line timing last; the
// rows between are placeholder trims of cooled_a::ConfigRows (sensor pages 0x0C-0x0F,
// which this camera's driver never writes). Replace them with the sensor maker's values
// when a camera is at hand; the simulator takes any value.
constexpr std::array<SensorRow, 53> kModeRows0 = cooled_a::ConfigRows<53>(
    {R(0x0005, 0x00), R(0x0296, 0x14), R(0x0298, 0x14), R(0x029A, 0x14), R(0x029C, 0x16), R(0x029E, 0x16),
     R(0x02A0, 0x16), R(0x02A2, 0x1C), R(0x02A4, 0x1C), R(0x02A6, 0x1C), R(0x02FC, 0x7F), R(0x02FE, 0x00)},
    {},
    {R(0x1C00, 0x41), R(0x1C02, 0x20), R(0x1C03, 0x05), R(0x1C04, 0xC2), R(0x1C05, 0x01), R(0x1C06, 0xC2),
     R(0x1C07, 0x01), R(0x1C08, 0x04), R(0x1C09, 0x01), R(0x1F06, 0x02)});
constexpr std::array<SensorRow, 53> kModeRows1 = cooled_a::ConfigRows<53>(
    {R(0x0005, 0x06)}, {},
    {R(0x1C00, 0x37), R(0x1C02, 0xA6), R(0x1C03, 0x02), R(0x1C04, 0x40), R(0x1C05, 0x01), R(0x1C06, 0x40),
     R(0x1C07, 0x01), R(0x1C08, 0xDC), R(0x1C09, 0x00), R(0x1F06, 0x02)});
// The 3 x 3 readout is the 2 x 2 one with its own mode byte and line period.
constexpr std::array<SensorRow, 53> kModeRows2 = [] {
  std::array<SensorRow, 53> t = kModeRows1;
  for (SensorRow& row : t) {
    for (const SensorRow changed : {R(0x0005, 0x09), R(0x1C02, 0xD8), R(0x1C03, 0x01)})
      if (row.reg == changed.reg) row = changed;
  }
  return t;
}();
constexpr auto kModeTable0 = Pairs(kModeRows0);
constexpr auto kModeTable1 = Pairs(kModeRows1);
constexpr auto kModeTable2 = Pairs(kModeRows2);

// Readouts past 2 read out as the full one (its word, table and line lengths).
constexpr uint8_t Readout13AD(uint8_t mode) { return mode == 1 || mode == 2 ? mode : 0; }

// Line lengths by level and readout as {8 bits, deep}; levels past 2 take the last row.
constexpr LineCell kUsb3Lines13AD[] = {{4760, 9520}, {2448, 4896}, {1680, 3360},  //
                                       {3166, 6332}, {1628, 3256}, {1118, 2236},  //
                                       {2380, 4760}, {1224, 2448}, {840, 1680}};
constexpr LineCell kUsb2Lines13AD[] = {{40000, 65530}, {20000, 40000}, {14000, 28000},  //
                                       {26600, 53200}, {13300, 26600}, {9310, 18620},   //
                                       {20000, 40000}, {10000, 20000}, {7000, 14000}};
constexpr LineTable12xx kLines13AD{.usb3 = kUsb3Lines13AD, .usb2 = kUsb2Lines13AD, .columns = 3};

// The window of a readout: R at 0x0089, HS = x / 2 + hs, HW = (w + hw) / 2, VS = t x
// vs_mul / vs_div + 44, VH = (h + vh) / 2 and the processor's vertical offset Q.
struct WindowRow13AD {
  uint8_t r;
  uint16_t hs, hw, vs_mul, vs_div, vh, q;
};
constexpr WindowRow13AD kWindows13AD[] = {
    {0x08, 128, 272, 1, 4, 26, 89}, {0x04, 4, 272, 1, 2, 16, 54}, {0x06, 31, 120, 3, 4, 12, 43}};
constexpr uint32_t kProcessorColumn13AD = 4;  // 0xA600

// The stream held and the sensor in standby (0x0000 = 1), nothing answered; the stop and
// the start of the still switch.
constexpr Step kStop13AD[] = {step::Write(kStream13AD, 0, OnFail::kIgnore), step::Wait(10),
                              step::Write(kStream13AD, 0, OnFail::kIgnore),
                              step::Write(0x1000, 0x0001, OnFail::kIgnore)};
// Out of standby, the stream again; its last write answers.
constexpr Step kResume13AD[] = {step::Write(0x1000, 0x0000, OnFail::kIgnore), step::Wait(50),
                                step::Write(kStream13AD, 0, OnFail::kIgnore), step::Wait(10),
                                step::Write(kStream13AD, 0xFFFF, OnFail::kKeep)};

// The tables end the start at their first failure; the single sensor write, the readout
// and the depth are not checked; a failed processor set-up or a refused stream start ends
// it with its code, else 0xEE00 answers.
constexpr Step kStart13AD[] = {step::Wait(10),
                               step::BulkPairs(kStartPairsA13AD, OnFail::kReturn),
                               step::Wait(3),
                               step::Write(0x101F, 0x0001, OnFail::kIgnore),
                               step::Wait(3),
                               step::BulkPairs(kStartPairsB13AD, OnFail::kReturn),
                               step::Body(kBodyReadoutMode13AD, OnFail::kIgnore),
                               {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth,
                                .fail = OnFail::kIgnore},
                               step::Body(kBodyIspInit13AD, OnFail::kReturn),
                               step::Wait(10),
                               step::Write(kStream13AD, 0, OnFail::kIgnore),
                               step::Wait(10),
                               step::Write(kStream13AD, 0xFFFF, OnFail::kReturn),
                               step::Write(kIspDoneRegister, 1, OnFail::kKeep)};

}  // namespace

// The roster's row: chip id 0x511A at 0xFFFF every 100 ms for 2 s, then the version byte;
// the 68-byte trailer at 115.2 MHz.
const Row13AD kCModel13AD{.frame = CModelFrameRow("CModel13AD"), .codes = {4, 4}};

// ---- Arithmetic ---------------------------------------------------------------------------

ShutterTiming Exposure13AD(uint32_t time_us, uint32_t line_length, uint8_t mode, uint32_t window_height) {
  uint32_t base = window_height + 48;
  switch (mode) {
    case 0: base = window_height / 2 + 55; break;
    case 1: base = window_height / 2 + 35; break;
    case 2: base = window_height / 2 + 27; break;
    default: break;
  }
  return uncooled_a::ShutterCountBack(time_us, kLineClock13AD, line_length, base, kMargin13AD, kShortMargin13AD);
}

HwList ExposureList13AD(const ShutterTiming& timing) {
  HwList l;
  for (const uint16_t reg : {uint16_t(0x0010), uint16_t(0x0018)}) {
    SensorByte(l, reg, timing.shutter & 0xFF);
    SensorByte(l, uint16_t(reg + 1), (timing.shutter >> 8) & 0x7F);
  }
  return l.Fpga(0x4000, timing.frame >> 16).Fpga(0x5000, timing.frame & 0xFFFF);
}

HwList GainList13AD(uint32_t gain_percent) {
  const uint16_t v = GainCodeOf(kInverse10BitGain, gain_percent);
  HwList l;
  for (const uint16_t reg : {uint16_t(0x0600), uint16_t(0x0602)}) {
    SensorByte(l, reg, v & 0xFF);
    SensorByte(l, uint16_t(reg + 1), (v >> 8) & 0x0F);
  }
  return l;
}

uint16_t BlackLevel13AD(uint32_t level, bool deep) { return uint16_t(deep ? level >> 2 : level << 2); }

HwList BlackLevelList13AD(uint32_t level, bool deep) {
  const uint16_t v = BlackLevel13AD(level, deep);
  HwList l;
  for (const uint16_t reg : {uint16_t(0x0080), uint16_t(0x0082)}) {
    SensorByte(l, reg, v & 0xFF);
    SensorByte(l, uint16_t(reg + 1), v >> 8);
  }
  return l;
}

uint32_t LineLength13AD(uint16_t level, bool usb3, uint8_t mode, bool deep) {
  return LineLength12xx(kLines13AD, level, usb3, Readout13AD(mode), deep);
}

uint32_t LinePeriod13AD(uint8_t mode, bool deep, uint32_t line_length) {
  switch (Readout13AD(mode)) {
    case 1: return deep ? 2480 : line_length == 1224 ? 1224 : 1500;
    case 2: return deep ? 1600 : line_length == 840 ? 840 : 900;
    default: return deep ? 4000 : 2380;
  }
}

HwList LineTimingList13AD(uint32_t period, uint32_t line_length) {
  HwList l;
  SensorByte(l, 0x1C02, period & 0xFF);
  SensorByte(l, 0x1C03, period >> 8);
  return l.Fpga(0x1E00, kLineDone13AD).Fpga(0x8000, line_length);
}

HwList WindowList13AD(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t t) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, t &= 0xFFFF;
  const WindowRow13AD& r = kWindows13AD[Readout13AD(mode)];
  const uint32_t hs = x / 2 + r.hs, hw = (w + r.hw) / 2, vs = t * r.vs_mul / r.vs_div + 44, vh = (h + r.vh) / 2;
  HwList l;
  SensorByte(l, 0x0036, 0x01);
  SensorByte(l, 0x0086, 0x01);
  SensorByte(l, 0x0089, r.r);
  SensorByte(l, 0x008A, 0x00);
  SensorByte(l, 0x008B, hs & 0xFF);
  SensorByte(l, 0x008C, (hs >> 8) & 0x3F);
  SensorByte(l, 0x008D, hw & 0xFF);
  SensorByte(l, 0x008E, (hw >> 8) & 0x7F);
  SensorByte(l, 0x0037, vs & 0xFF);
  SensorByte(l, 0x0038, vs >> 8);
  SensorByte(l, 0x0039, vh & 0xFF);
  SensorByte(l, 0x003A, vh >> 8);
  return l.Append(IspWindowList(w, h, kProcessorColumn13AD, r.q).triples());
}

RoiRect AlignRoi13AD(const RoiRect& rect, int32_t width, int32_t height) {
  return AlignRegion(rect, {.column_step = 16, .row_step = 8, .min_width = 32, .min_height = 32}, width, height);
}

uint16_t ModeWord13AD(uint8_t mode) { return Readout13AD(mode); }

std::span<const ListTriple> ModeTable13AD(uint8_t mode) {
  switch (Readout13AD(mode)) {
    case 1: return kModeTable1;
    case 2: return kModeTable2;
    default: return kModeTable0;
  }
}

uint32_t ModeSwitchExposure13AD(uint32_t time_us, uint8_t from, uint8_t to) {
  const auto factor = [](uint8_t mode) { return (mode & 0xFD) != 0 ? 2.0 : 1.0; };
  return uncooled_a::ScaledExposure(time_us, factor(from), factor(to));
}

std::span<const ListTriple> StartTable13AD(bool second) {
  if (second) return kStartPairsB13AD;
  return kStartPairsA13AD;
}

// ---- Driver -------------------------------------------------------------------------------

C13AD::C13AD(const Row13AD& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<C13AD>(row.frame, model, config, path), m_row(row) {}

C13AD::~C13AD() = default;

const OstrelResolution& C13AD::ModeSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[mode() < kModes13AD ? mode() : 0];
}

uint32_t C13AD::Source(uint8_t src) {
  if (src == step_src::kDepth) return PlbIsHighDepth() ? 1 : 0;
  return 0;
}

HRESULT C13AD::Body(const Step& step) {
  switch (step.id) {
    case kBodyReadoutMode13AD: WriteReadoutMode(); return S_OK;
    case kBodyIspInit13AD: return IspInitByRule(Port(), Cam::m_config, m_row.codes);
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT C13AD::InitSensor() { return RunSteps(*this, *this, kStart13AD); }

void C13AD::ShutdownCamera() { (void)RunSteps(*this, *this, kStop13AD); }

void C13AD::WriteReadoutMode() {
  const uint8_t m = mode();
  (void)WriteRegister(this, kModeRegister13AD, ModeWord13AD(m));
  const Step table[] = {step::BulkPairs(ModeTable13AD(m), OnFail::kIgnore)};
  (void)RunSteps(*this, *this, table);
  const OstrelResolution& size = ModeSize();
  (void)WriteWindow(size.width, size.height, 0, 0);
}

// The exposure in force is carried across the readouts' line periods (the 2 x 2 readout
// takes half), and the gain set again, before the stream resumes.
HRESULT C13AD::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  const uint32_t exposure = ModeSwitchExposure13AD(PlbGetExpoTime(), mode(), resolution);
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  (void)RunSteps(*this, *this, kStop13AD);
  WriteReadoutMode();
  (void)SetExpoTimeInternal(exposure);
  (void)CallExpoProcGain();
  return RunSteps(*this, *this, kResume13AD);
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT C13AD::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t t) {
  m_window_w.store(w & 0xFFFF, std::memory_order_relaxed);
  m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  (void)SendBulkPairs(WindowList13AD(mode(), w, h, x, t));
  return SetSpeed(m_speed, true);
}

// L is stored before the request: the exposure that follows uses it even when it fails.
// The gain is not sent again here; the pipeline's SetSpeed sends the exposure.
HRESULT C13AD::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  WriteTransferBlocks(Port(), TransferBlock::k512, window_width(), window_height(), deep);
  const uint32_t l = LineLength13AD(level, Usb3(), mode(), deep);
  m_line_length.store(l, std::memory_order_relaxed);
  return SendBulkPairs(LineTimingList13AD(LinePeriod13AD(mode(), deep, l), l));
}

void C13AD::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, black level, region ------------------------------------------------------

HRESULT C13AD::SetExpoTimeInternal(uint32_t time) {
  return SendBulkPairs(ExposureList13AD(Exposure13AD(time, line_length(), mode(), window_height())));
}

HRESULT C13AD::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList13AD(gain)); }

HRESULT C13AD::SetBlackLevel(int32_t level) {
  return SendBulkPairs(BlackLevelList13AD(uint32_t(level) & 0xFFFF, PlbIsHighDepth()));
}

RoiRect C13AD::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& size = ModeSize();
  return AlignRoi13AD(rect, int32_t(size.width), int32_t(size.height));
}

// All zero, or a region outside the frame: the readout's whole frame. The sensor counts
// columns from the right edge.
void C13AD::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& size = ModeSize();
  const RoiRect r = RegionOrFrame(rect, size.width, size.height);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), size.width - uint32_t(r.right),
                    uint32_t(r.top));
}

}  // namespace ostrel::models::onboard_isp
