#include "models/common/model_13f6.h"

#include <algorithm>
#include <iterator>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/common/step_chain.h"
#include "models/common/model_14d9.h"
#include "models/common/service_aliases.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {

namespace {

// ---- Sensor start lists -------------------------------------------------------------------

// Standby, the reset pulse, 5 ms.
constexpr uint16_t kPowerUp13f6[] = {0x3000, 0x01, 0x3004, 0x04, 0x3004, 0x00, 0xFFFF, 5};
// The sensor's clock and drive rows, 5 ms.
constexpr uint16_t kClocks13f6[] = {0x300C, 0x42, 0x300D, 0x2E, 0x314C, 0xB0, 0x314D, 0x00, 0x315A,
                                    0x02,   0x3168, 0x8F, 0x316A, 0x7E, 0x319E, 0x01, 0xFFFF, 5};

// A sensor list of `kPairs` pairs: the rows the camera is known to receive first (`head`)
// and last (`tail`), between them placeholder writes of 0 into registers from `fill` on,
// clear of every register this driver writes itself (0x3000-0x319E). Their values are the
// sensor maker's; replace them when a real camera is at hand (the simulator takes any).
template <size_t kPairs, size_t kHead, size_t kTail>
constexpr std::array<uint16_t, 2 * kPairs> SensorTable13f6(const uint16_t (&head)[kHead],
                                                           const uint16_t (&tail)[kTail], uint16_t fill) {
  static_assert(kHead % 2 == 0 && kTail % 2 == 0 && kHead + kTail <= 2 * kPairs);
  std::array<uint16_t, 2 * kPairs> t{};
  size_t n = 0;
  for (const uint16_t w : head) t[n++] = w;
  for (uint16_t reg = fill; n < t.size() - kTail; ++reg) t[n++] = reg, t[n++] = 0;
  for (const uint16_t w : tail) t[n++] = w;
  return t;
}

// List C: its first row, the conversion gain 1 and the window rows it sets (0x3056/0x3057
// and 0x3076/0x3077 = 1538, 0x3074/0x3075 = 60), which stand until the next window write.
constexpr uint16_t kListCHead13f6[] = {0x304C, 0x14, 0x3019, 0x01, 0x3056, 0x02, 0x3057, 0x06,
                                       0x3074, 0x3C, 0x3075, 0x00, 0x3076, 0x02, 0x3077, 0x06};
constexpr uint16_t kListCTail13f6[] = {0x3A29, 0x00};
constexpr auto kListC13f6 = SensorTable13f6<34>(kListCHead13f6, kListCTail13f6, 0x3A00);
constexpr uint16_t kListDHead13f6[] = {0x30BE, 0x5E};
constexpr uint16_t kListDTail13f6[] = {0x37B0, 0x37};
constexpr auto kListD13f6 = SensorTable13f6<93>(kListDHead13f6, kListDTail13f6, 0x3700);
static_assert(kListC13f6[2 * 33] == 0x3A29 && kListC13f6[2 * 32] == 0x3A18);
static_assert(kListD13f6[2 * 92] == 0x37B0 && kListD13f6[2 * 91] == 0x375A);

constexpr FpgaMap13f6 kMap13f6{};
constexpr auto kStart13f6 = StartSteps13f6(kMap13f6);

// A mode change under the legacy stop: video takes the trigger off, the mixed flag and the
// sequencer off and, once that went through, exposure and gain again; software trigger
// puts it on with the software source, external trigger on with the mixed flag. Then the
// flush. Nothing is answered; the legacy start and its 10 ms run on every exit.
constexpr Step kTriggerModeSteps13f6[] = {
    steps13f6::Ign(step::LegacyInit(0)),
    step::Wait(10),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    steps13f6::Ign(step::Body(steps13f6::kBodyLeave)),
    step::When(steps13f6::kSrcMode, Cond::kEqual, 1, 1),
    steps13f6::Ign(step::Body(steps13f6::kBodyEnter)),
    step::When(steps13f6::kSrcMode, Cond::kEqual, 2, 1),
    steps13f6::Ign(step::Body(steps13f6::kBodyEnter)),
    steps13f6::Ign(step::DdrFlush()),
};
constexpr Step kTriggerModeClose13f6[] = {steps13f6::Ign(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kTriggerMode13f6{.steps = kTriggerModeSteps13f6, .close = kTriggerModeClose13f6, .close_from = 0};

// The cancel: the legacy stop holds the stream; the trigger off, 1 ms, on, 1 ms, the flush.
// The first failure ends it; the legacy start and its 10 ms run on every exit, and the
// failure is still answered.
constexpr Step kRearmSteps13f6[] = {steps13f6::Ret(step::LegacyInit(0)),
                                    step::Wait(10),
                                    step::Body(steps13f6::kBodyTriggerOff, OnFail::kReturn),
                                    step::Wait(1),
                                    step::Body(steps13f6::kBodyTriggerOn, OnFail::kReturn),
                                    step::Wait(1),
                                    steps13f6::Ret(step::DdrFlush())};
constexpr Step kRearmClose13f6[] = {steps13f6::Ret(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kRearm13f6{.steps = kRearmSteps13f6, .close = kRearmClose13f6, .close_from = 0};

// ---- Rows ------------------------------------------------------------------------------------

// The chip-id poll at 0xFF00, the capability byte (request 0x10), the version word at
// 0xFE00, whose read answers the open.
inline constexpr uncooled_d::ServiceOpen kOpen13f6{0x464A, uncooled_d::kOpenFf00ByteFe00};
// The 68-byte trailer: the counter at 48, the 100 MHz tick count at 56.
constexpr VersionedTrailer kTrailer13f6[] = {{0, TrailerFromEnd(68, 100.0)}};

constexpr Row13f6 kRow13f6{.frame = {.label = "CPid13F6",
                                     .subsystem = 39,
                                     .pids = {0x13F6, 0x13F7},
                                     .base = SensorBase::kSonyCmos,
                                     .io = IoMixin::kIoUsb,
                                     .io_clock = kClock13f6,
                                     .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                                     .chip_id = kOpen13f6.chip_id,
                                     .open = &kOpen13f6.form,
                                     .trailer = kTrailer13f6,
                                     .start_form = kOwnForm,
                                     .stop_form = kOwnForm,
                                     .caps = kCaps13f6,
                                     .ring_bytes = kFrameMemoryBytes,
                                     .ring_margin = kRingMargin},
                           .map = kMap13f6,
                           .start = kStart13f6};

// The two bytes of a sensor value.
HwList& SensorWord13f6(HwList& l, uint16_t low_reg, uint32_t value) {
  return l.Sensor(low_reg, value & 0xFF).Sensor(uint16_t(low_reg + 1), (value >> 8) & 0xFF);
}

}  // namespace

const Row13f6& RowCPid13F6() { return kRow13f6; }

std::span<const uint16_t> StartList13f6(uint8_t which) {
  switch (which) {
    case 0: return kPowerUp13f6;
    case 1: return kClocks13f6;
    case 2: return kListC13f6;
    default: return kListD13f6;
  }
}

// ---- Exposure ------------------------------------------------------------------------------

uint32_t FrameLength13f6(uint32_t hmax, uint32_t precise, uint32_t vmax_floor) {
  return std::max(
      FrameLines({.numerator = kFrameNumerator13f6, .line_length = hmax, .precise = precise, .min_frame = vmax_floor}),
      vmax_floor);
}

Exposure13f6 ExposureOf13f6(const ExposureInputs13f6& in) {
  Exposure13f6 e;
  const uncooled_a::ShutterTiming s =
      uncooled_a::ShutterCountBackRounded(in.time_us, kClock13f6, in.hmax,
                                          FrameLength13f6(in.hmax, in.precise, in.vmax_floor), kShutterMargin13f6);
  e.lines = s.lines;
  e.vmax = s.frame;
  e.shs = s.shutter;
  const uint64_t ticks = TicksOf(in.time_us, kClock13f6);
  e.ticks = uint32_t(SplitTicks(ticks).value);
  if (in.timing == Timing13f6::kFrameFloor) {
    e.start_ticks = uint32_t(uint64_t(in.hmax) * e.shs);  // the registers take the 32-bit product
    e.rest_ticks = SplitTicks(uint64_t(in.hmax) * in.vmax_floor, TickWidth::k48).value;
    return e;
  }
  // The registers take the 32-bit product.
  e.start_ticks = uint32_t((uint64_t(e.shs) + kStartLinesBase13f6) * in.hmax);
  // SHS never passes VMAX, so H - SHS + VMAX is not negative; the rest of the frame is.
  const uint64_t frame = (uint64_t(in.window_h) + (e.vmax - e.shs)) * in.hmax;
  e.rest_ticks = SplitTicks(frame > ticks ? frame - ticks : 0, TickWidth::k48).value;
  return e;
}

HwList ShutterList13f6(uint32_t shs) {
  HwList l;
  l.Sensor(0x3001, 1).Sensor(0x3058, shs & 0xFF).Sensor(0x3059, (shs >> 8) & 0xFF).Sensor(0x305A, (shs >> 16) & 0x0F);
  return l.Sensor(0x3001, 0);
}

HwList TimingList13f6(const FpgaMap13f6& map, const Exposure13f6& e) {
  HwList l;
  l.Fpga(map.vmax_high, e.vmax >> 16).Fpga(map.vmax_low, e.vmax & 0xFFFF);
  l.Fpga(map.ticks_high, e.ticks >> 16).Fpga(map.ticks_low, e.ticks & 0xFFFF);
  l.Fpga(0xEC30, e.start_ticks >> 16).Fpga(0xEC31, e.start_ticks & 0xFFFF);
  return l.Fpga(map.frame_end[0], uint32_t(e.rest_ticks >> 32) & 0xFFFF)
      .Fpga(map.frame_end[1], uint32_t(e.rest_ticks >> 16) & 0xFFFF)
      .Fpga(map.frame_end[2], uint32_t(e.rest_ticks) & 0xFFFF);
}

HwList SequencerExposureList13f6(uint32_t step, const Exposure13f6& e, uint32_t hmax) {
  const uint32_t start = hmax * e.shs;  // the 32-bit product
  HwList l;
  l.Fpga(0xEC52, step).Fpga(0xEC44, e.ticks >> 16).Fpga(0xEC46, e.ticks & 0xFFFF);
  l.Fpga(0xEC48, e.shs & 0xFFFF).Fpga(0xEC47, (e.shs >> 16) & 0x0F);
  l.Fpga(0xEC49, e.vmax >> 16).Fpga(0xEC4A, e.vmax & 0xFFFF);
  return l.Fpga(0xEC40, start >> 16).Fpga(0xEC41, start & 0xFFFF);
}

// ---- Gain ------------------------------------------------------------------------------------

uint16_t GainCode13f6(uint32_t gain_percent) { return GainSteps(gain_percent, kSteps03dB); }

HwList GainList13f6(uint32_t gain_percent) {
  const uint16_t code = GainCode13f6(gain_percent);
  HwList l;
  return l.Sensor(0x3001, 1).Sensor(0x30E8, code & 0xFF).Sensor(0x30E9, (code >> 8) & 0x07).Sensor(0x3001, 0);
}

HwList SequencerGainList13f6(uint32_t step, uint32_t gain_percent) {
  HwList l;
  return l.Fpga(0xEC52, step).Fpga(0xEC43, GainCode13f6(gain_percent));
}

// ---- Line length, window ------------------------------------------------------------------------

uint32_t BaseLine13f6(const Row13f6& row, bool usb3, bool deep) {
  return (usb3 ? row.usb3_base : row.usb2_base)[deep ? 1 : 0];
}

uint16_t TransferWord13f6(const Row13f6& row, bool usb3, bool deep) {
  return (usb3 ? row.usb3_transfer : row.usb2_transfer)[deep ? 1 : 0];
}

HwList LinePackingList13f6(const FpgaMap13f6& map, uint32_t w, uint32_t h, bool deep) {
  const LinePackingValues v = LinePacking(w, h, deep);
  HwList l;
  return l.Fpga(map.packing[0], v.word).Fpga(map.packing[1], v.rows);
}

HwList SensorWindowList13f6(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const uint32_t end = std::min(h + y + 14, kWindowRowsMax13f6);
  HwList l;
  l.Sensor(0x3018, 0x04);
  SensorWord13f6(l, 0x302C, x + 36);
  SensorWord13f6(l, 0x302E, w + 24);
  SensorWord13f6(l, 0x3056, h + 6);
  SensorWord13f6(l, 0x3074, y + 60);
  SensorWord13f6(l, 0x3076, h + 6);
  l.Sensor(0x30C6, 0).Sensor(0x30C7, 0).Sensor(0x30CE, h >= 104 ? 100 : 0).Sensor(0x30CF, 0);
  return SensorWord13f6(l, 0x30D8, end);
}

HwList OutputList13f6(const FpgaMap13f6& map, uint32_t w, uint32_t h) {
  HwList l;
  l.Fpga(map.output[0], w / 4).Fpga(map.output[1], h);
  return l.Fpga(map.output[2], map.crop[0]).Fpga(map.output[3], map.crop[1]);
}

HwList DepthList13f6(bool deep) {
  HwList l;
  l.Sensor(0x3000, 1).Sensor(0x3001, 1).Sensor(0x3050, deep ? 1 : 0).Sensor(0x319D, deep ? 1 : 0);
  return l.Sensor(0x3001, 0).Sensor(0x3000, 0);
}

// ---- Driver ------------------------------------------------------------------------------------

CPid13F6::CPid13F6(const Row13f6& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid13F6>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kClock13f6;
  m_trigger_source = m_row.io.software_source;
}

CPid13F6::~CPid13F6() = default;

uint32_t CPid13F6::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

// ---- Step hooks ---------------------------------------------------------------------------------

uint32_t CPid13F6::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case steps13f6::kSrcMode: return m_trigger_mode.load(std::memory_order_relaxed);
    default: return 0;
  }
}

HRESULT CPid13F6::Body(const Step& step) {
  const auto sensor = [this](std::span<const uint16_t> pairs) {
    return WriteSonyI2CList(this, pairs.data(), uint32_t(pairs.size()));
  };
  switch (step.id) {
    case steps13f6::kBodyPowerUp: return sensor(kPowerUp13f6);
    case steps13f6::kBodyClocks: return sensor(kClocks13f6);
    case steps13f6::kBodyWindow: WriteWindow(kWidth13f6, kHeight13f6, 0, 0); return S_OK;
    case steps13f6::kBodyListC: return sensor(kListC13f6);
    case steps13f6::kBodyListD: return sensor(kListD13f6);
    case steps13f6::kBodyIsp: return onboard_isp::IspInitByRule(Port(), Cam::m_config, {.bayer = 4, .demosaic = 4});
    case steps13f6::kBodyTriggerOn: return EnableTrigger(true);
    case steps13f6::kBodyTriggerOff: return EnableTrigger(false);
    case steps13f6::kBodySource: return CIoUsb::SetTriggerSource(m_trigger_source);
    case steps13f6::kBodyEnter:
      uncooled_a::EnterTriggerModeIoLine(*this, m_row.io, uint8_t(Source(steps13f6::kSrcMode)));
      return S_OK;
    case steps13f6::kBodyLeave: {
      (void)EnableTrigger(false);
      // No sequencer to turn off, nor an exposure to apply again after it.
      if (!m_row.sequencer) return WriteRegister(this, m_row.io.mixed, 0);
      const HRESULT hr = uncooled_a::LeaveTriggerWritesIoLine(*this, m_row.io);
      if (SUCCEEDED(hr)) (void)CallExpoProcBoth();
      return hr;
    }
    default: return E_NOTIMPL;
  }
}

// ---- Start and stop ------------------------------------------------------------------------------

HRESULT CPid13F6::InitSensor() { return RunSteps(*this, *this, m_row.start); }

// Standby; the results are not looked at.
void CPid13F6::ShutdownCamera() {
  (void)WriteSonyI2C(this, 0x3002, 1);
  (void)WriteSonyI2C(this, 0x3000, 1);
  (void)WriteRegister(this, m_row.map.generation, 0);
  win::SleepMs(10);
}

// ---- Window, frame memory, bandwidth, depth, region ----------------------------------------------

void CPid13F6::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendSensorPairs(SensorWindowList13f6(w, h, x, y));
  (void)SendPairs(OutputList13f6(m_row.map, w, h));
  (void)WritePacking(w, h);
}

HRESULT CPid13F6::WritePacking(uint32_t w, uint32_t h) {
  if (m_row.frame_memory) return ConfigDdrFrames(w, h);
  const HwList l = LinePackingList13f6(m_row.map, w, h, PlbIsHighDepth());
  const auto& t = l.triples();
  (void)WriteRegister(this, t[0].reg, t[0].value);
  return WriteRegister(this, t[1].reg, t[1].value);
}

HRESULT CPid13F6::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const uncooled_c::DdrFrames5 frames =
      uncooled_c::DdrFrames5Of(w, h, PlbIsHighDepth(), m_realtime_on.load(std::memory_order_relaxed) != 0);
  m_ring_count.store(frames.count, std::memory_order_relaxed);
  (void)SendBulkPairs(frames.ring);
  const auto& packing = frames.packing.triples();
  (void)WriteRegister(this, m_row.map.packing[0], packing[0].value);
  return WriteRegister(this, m_row.map.packing[1], packing[1].value);
}

// The VMAX floor, the frame memory and the line length follow the kept window. The first
// refused write is answered and the frame rate left alone: it would otherwise be computed
// for a frame the camera does not have.
HRESULT CPid13F6::SetBandwidth(uint8_t percent, bool apply) {
  const uint32_t w = window_width(), h = window_height();
  m_vmax_floor.store(h + m_row.blank_lines, std::memory_order_relaxed);
  HRESULT hr = WritePacking(w, h);
  const bool deep = PlbIsHighDepth();
  const uint32_t base = BaseLine13f6(m_row, Usb3(), deep);
  const uint32_t l = LineLengthFor(base, percent);
  m_base_line.store(base, std::memory_order_relaxed);
  m_hmax.store(l, std::memory_order_relaxed);
  const HRESULT line = WriteRegister(this, m_row.map.hmax, uint16_t(l));
  if (SUCCEEDED(hr)) hr = line;
  if (m_row.transfer != 0) {
    const HRESULT transfer = WriteRegister(this, m_row.transfer, TransferWord13f6(m_row, Usb3(), deep));
    if (SUCCEEDED(hr)) hr = transfer;
  }
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The deep flag is not looked at: the pipeline has switched the format already. Results are
// not looked at; the bandwidth's frame memory and line length follow the new depth.
void CPid13F6::SetHighBitDepth(bool /*deep*/) {
  const bool deep = PlbIsHighDepth();
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SendSensorPairs(DepthList13f6(deep));
  (void)SetBandwidth(m_bandwidth, true);
}

RoiRect CPid13F6::AlignRoi(const RoiRect& rect) {
  return AlignRegion(rect, kRoiGrid13f6, int32_t(kWidth13f6), int32_t(kHeight13f6));
}

// All zero (or a region off the frame): the whole frame. The sensor counts columns from the
// right-hand edge. The line length and frame rate follow.
void CPid13F6::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect g = RegionOrFrame(rect, kWidth13f6, kHeight13f6);
  WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), kWidth13f6 - uint32_t(g.right),
              uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CPid13F6::SetConversionGain(int32_t gain) { return WriteSonyI2C(this, 0x3019, uint16_t(gain & 0xFF)); }

HRESULT CPid13F6::GetTemperature(int16_t* temperature) { return uncooled_a::ReadBoardTenths(*this, temperature); }

HRESULT CPid13F6::SetRealtime(uint8_t mode) {
  if (!m_row.frame_memory) return CUsb::SetRealtime(mode);
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_d::DdrRealtimeByPeriod(Port(), mode, ring_count());
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

ExposureInputs13f6 CPid13F6::Inputs(uint32_t time) const {
  return {.time_us = time,
          .hmax = line_length(),
          .precise = m_precise,
          .vmax_floor = vmax_floor(),
          .window_h = window_height(),
          .timing = m_row.map.timing};
}

// The shutter's sensor list is not looked at; the timing list answers.
HRESULT CPid13F6::SetExpoTimeInternal(uint32_t time) {
  const ExposureInputs13f6 in = Inputs(time);
  const Exposure13f6 e = ExposureOf13f6(in);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal",
               FrameLength13f6(in.hmax, in.precise, in.vmax_floor), in.precise, in.hmax);
  (void)SendSensorPairs(ShutterList13f6(e.shs));
  return SendBulkPairs(TimingList13f6(m_row.map, e));
}

HRESULT CPid13F6::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(GainList13f6(gain)); }

uint32_t CPid13F6::GetMaxFrameRate() { return uncooled_d::MaxFrameRate500MFloor(vmax_floor(), line_length()); }

uint32_t CPid13F6::GetMinFrameRate() { return uncooled_d::MinFrameRate500MBase(base_line()); }

// ---- Trigger, sequencer ------------------------------------------------------------------------------

HRESULT CPid13F6::EnableTrigger(bool on) {
  StepChain c;
  c.Then([&] { return WriteSonyI2C(this, 0x3000, 1); })
      .Then([&] { return WriteRegister(this, m_row.map.generation, on ? 0 : 0xFFFF); })
      .Then([&] { return WriteSonyI2C(this, 0x3000, 0); })
      .Then([&] { return WriteRegister(this, m_row.io.trigger_mode, on ? 1 : 0); });
  return c.result();
}

HRESULT CPid13F6::IoLineRearm() { return RunSteps(*this, *this, kRearm13f6); }

void CPid13F6::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, kTriggerMode13f6); }

HRESULT CPid13F6::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, m_row.io, count); }

HRESULT CPid13F6::SetSequencerMode(uint8_t mode) {
  if (!m_row.sequencer) return E_NOTIMPL;
  return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode);
}

// The step's exposure as the exposure computes it, nothing kept; the nine rows one by one.
HRESULT CPid13F6::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  if (!m_row.sequencer) return E_NOTIMPL;
  const ExposureInputs13f6 in = Inputs(time);
  return SendPairs(SequencerExposureList13f6(step, ExposureOf13f6(in), in.hmax));
}

HRESULT CPid13F6::SetSequencerGain(uint32_t step, uint32_t gain) {
  if (!m_row.sequencer) return E_NOTIMPL;
  return SendPairs(SequencerGainList13f6(step, gain));
}

}  // namespace ostrel::models::uncooled_e
