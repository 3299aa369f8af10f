#include "models/uncooled_f/model_1227.h"

#include <array>

#include "base/sensor/isp_registers.h"
#include "models/common/denoise_map.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/common/step_chain.h"
#include "models/common/onboard_isp.h"
#include "models/common/ddr_frames.h"
#include "models/common/model_12a7.h"
#include "models/common/service_aliases.h"
#include "models/uncooled_f/model_12da.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {

namespace {

// Bodies of the step lists.
constexpr uint16_t kBodyReadout1227 = 1;     // WriteReadoutMode
constexpr uint16_t kBodyTriggerOn1227 = 2;
constexpr uint16_t kBodyTriggerOff1227 = 3;
constexpr uint16_t kBodyKeptSource1227 = 4;  // the trigger source the I/O part keeps
constexpr uint16_t kBodySoftware1227 = 5;    // the software source (5), kept
constexpr uint16_t kBodyMixed1227 = 6;       // 0xEC29 = the mixed flag
constexpr uint16_t kBodyVideo1227 = 7;       // video mode's chained writes
constexpr uint16_t kBodyIsp1225 = 8;         // the processor: Bayer 4, demosaic 2
constexpr uint8_t kSrcMode1227 = 1;          // the trigger mode

constexpr Step Ign1227(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}
constexpr Step Ret1227(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}

// ---- Tables ----------------------------------------------------------------------------

using step::Pair;
using step::Sleep;

// The sensor start-up, 46 pairs as the camera takes them; register 0xFFFF sleeps.
constexpr std::array<ListTriple, kStartUpRows1227> kStartUp1227 = {
    Pair(0x0A00, 0x0000), Pair(0x1000, 0x5837), Pair(0x1000, 0x5A2B), Pair(0x1003, 0x1211), Pair(0x1003, 0x5500),
    Pair(0x1003, 0x8100), Pair(0x1005, 0x2E02), Pair(0x1005, 0x300B), Pair(0x1005, 0x310B), Pair(0x1005, 0x320B),
    Pair(0x1005, 0x330B), Pair(0x1005, 0x340B), Pair(0x1005, 0x350B), Pair(0x1005, 0x3F1D), Pair(0x1005, 0x411D),
    Pair(0x1005, 0x4500), Pair(0x1005, 0x4902), Pair(0x1005, 0x4B00), Pair(0x1005, 0x5502), Pair(0x1005, 0x6305),
    Pair(0x1005, 0xA400), Pair(0x1005, 0xA507), Pair(0x1005, 0xAA00), Pair(0x1005, 0xD116), Pair(0x1005, 0xD215),
    Pair(0x1005, 0xD314), Pair(0x1006, 0x5C01), Pair(0x1006, 0x5E01), Pair(0x1000, 0x0200), Pair(0x1000, 0x0800),
    Pair(0x1000, 0x0D00), Pair(0x1000, 0x0E00), Pair(0x1000, 0x0F00), Pair(0x1000, 0x1000), Pair(0x1000, 0x1100),
    Pair(0x1000, 0x1A01), Pair(0x1000, 0x4504), Pair(0x1000, 0x6F00), Pair(0x1000, 0x7000), Pair(0x1000, 0x7100),
    Pair(0x1000, 0x7200), Pair(0x1000, 0x0002), Sleep(5),             Pair(0x1000, 0x0000), Sleep(25),
    Pair(0x1000, 0x0111)};
static_assert(kStartUp1227[kStartUpFirstPart1225 - 1].value == 0x0200 && kStartUp1227[29].value == 0x0800);
constexpr std::span<const ListTriple> kStartUpFirst1225{kStartUp1227.data(), kStartUpFirstPart1225};
constexpr std::span<const ListTriple> kStartUpRest1225{kStartUp1227.data() + kStartUpFirstPart1225,
                                                       kStartUpRows1227 - kStartUpFirstPart1225};

constexpr ListTriple kReadout1227[3][6] = {
    {Pair(0x1000, 0x0300), Pair(0x1000, 0x0400), Pair(0x1000, 0x0503), Pair(0x1000, 0x0610), Pair(0x1000, 0x0700),
     Pair(0x2000, 0)},
    {Pair(0x1000, 0x0322), Pair(0x1000, 0x0419), Pair(0x1000, 0x0511), Pair(0x1000, 0x0650), Pair(0x1000, 0x0700),
     Pair(0x2000, 1)},
    {Pair(0x1000, 0x0333), Pair(0x1000, 0x042E), Pair(0x1000, 0x0518), Pair(0x1000, 0x0610), Pair(0x1000, 0x0700),
     Pair(0x2000, 2)},
};

// ---- Start, still, stop ------------------------------------------------------------------

// A trigger mode entered again after the start-up; nothing looked at.
#define OSTREL_TRIGGER_REENTRY_1227                                                                   \
  step::When(step_src::kTrigger, Cond::kNonZero, 0, 4), Ign1227(step::Body(kBodyTriggerOn1227)),          \
      Ign1227(step::Body(kBodyKeptSource1227)), step::Wait(5), Ign1227(step::DdrFlush())

// 1227: the table in place (a failure ends it), then depth, readout mode, continuous readout
// and FPGA start, none looked at.
constexpr Step kStart1227[] = {
    step::Table(kStartUp1227, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
    Ign1227(step::Body(kBodyReadout1227)),
    step::Write(0x0A00, 0xFFFF, OnFail::kIgnore),
    step::Write(0xEE00, 1, OnFail::kIgnore),
    OSTREL_TRIGGER_REENTRY_1227,
    step::Result0(),
};
// 1225: the table split around the readout mode, the processor; every failure ends it
// except the readout mode's and the trigger re-entry's.
constexpr Step kStart1225[] = {
    step::Table(kStartUpFirst1225, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    Ign1227(step::Body(kBodyReadout1227)),
    step::Table(kStartUpRest1225, OnFail::kReturn),
    step::Write(0x0A00, 0xFFFF, OnFail::kReturn),
    step::Body(kBodyIsp1225, OnFail::kReturn),
    step::Write(0xEE00, 1, OnFail::kReturn),
    OSTREL_TRIGGER_REENTRY_1227,
    step::Result0(),
};
#undef OSTREL_TRIGGER_REENTRY_1227

// The still switch once SwitchStill has set the index: readout stopped, sensor standby, the readout
// mode, the gain again, then the sensor restarted; the closing list stops at its first
// failed write.
constexpr ListTriple kStillRestart1227[] = {Pair(0x1000, 0x0002), Sleep(10), Pair(0x1000, 0x0000),
                                            Sleep(30),            Pair(0x1000, 0x0111), Pair(0x0A00, 0xFFFF)};
constexpr Step kStill1227[] = {
    step::Write(0x0A00, 0, OnFail::kIgnore),   step::Write(0x1000, 3, OnFail::kIgnore),
    Ign1227(step::Body(kBodyReadout1227)),     Ign1227(step::Body(step_body::kExpoGain)),
    step::Table(kStillRestart1227, OnFail::kEnd),
};

// ---- Trigger sequences ---------------------------------------------------------------------

// Under the legacy stop: video mode's writes, or the FPGA's trigger mode with the software
// source (1) or the mixed flag (2), then the flush; any other mode changes nothing. The
// legacy start runs on every exit.
constexpr Step kTriggerModeSteps1227[] = {
    Ign1227(step::LegacyInit(0)),
    step::Wait(10),
    step::When(kSrcMode1227, Cond::kEqual, 0, 1),
    Ign1227(step::Body(kBodyVideo1227)),
    step::When(kSrcMode1227, Cond::kEqual, 1, 2),
    Ign1227(step::Body(kBodyTriggerOn1227)),
    Ign1227(step::Body(kBodySoftware1227)),
    step::When(kSrcMode1227, Cond::kEqual, 2, 2),
    Ign1227(step::Body(kBodyTriggerOn1227)),
    Ign1227(step::Body(kBodyMixed1227)),
    Ign1227(step::DdrFlush()),
};
constexpr Step kTriggerModeClose1227[] = {Ign1227(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kTriggerMode1227{.steps = kTriggerModeSteps1227, .close = kTriggerModeClose1227, .close_from = 0};

// The cancel: trigger mode off and on again, the flush. The first failure ends it; the
// legacy start and its 10 ms run on every exit, the failure answered.
constexpr Step kRearmSteps1227[] = {Ret1227(step::LegacyInit(0)),
                                    step::Wait(10),
                                    step::Body(kBodyTriggerOff1227, OnFail::kReturn),
                                    step::Wait(1),
                                    step::Body(kBodyTriggerOn1227, OnFail::kReturn),
                                    step::Wait(1),
                                    Ret1227(step::DdrFlush())};
constexpr Step kRearmClose1227[] = {Ret1227(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kRearm1227{.steps = kRearmSteps1227, .close = kRearmClose1227, .close_from = 0};

// ---- Rows -------------------------------------------------------------------------------------

// The chip-id poll at 0xFFFF, the capability byte (request 0x10), the version word at 0xFEFF.
constexpr uncooled_d::ServiceOpen OpenUSB183A{0x183A, kOpenFfffByteFeff12DA};
constexpr VersionedTrailer kTrailer1227[] = {{0, TrailerFromEnd(68, 102.094)}};
constexpr CapsFromVersion kCaps1227[] = {{0, 0x800}, {0x0108, 0x1}, {0x0200, 0x30000002}, {0x0600, 0x28}};

constexpr FrameRow FrameRow1227(std::string_view label, uint16_t pid, uint8_t start_form) {
  return {.label = label,
          .subsystem = 40,
          .pids = {pid, uint16_t(pid + 1)},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = kClock1227,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = OpenUSB183A.chip_id,
          .open = &OpenUSB183A.form,
          .trailer = kTrailer1227,
          .still_reads = 2,  // a still is read twice into one buffer; the second answers
          .start_form = start_form,
          .stop_form = kOwnForm,
          .still_form = kOwnForm,
          .ring_bytes = kFrameMemoryBytes,
          .ring_margin = kRingMargin};
}

// 1227 hands the whole start step to its start-up; 1225 has the frame's form. Both run
// pipeline step 1 and then the start-up, which is what a camera sees.
constexpr Row1227 kRow1227{.frame = FrameRow1227("CPid1227", 0x1227, kOwnForm), .caps = kCaps1227, .start = kStart1227};
constexpr Row1227 kRow1225{.frame = FrameRow1227("CPid1225", 0x1225, 0),
                           .caps = kCaps1227,
                           .y_offset_full = 40,
                           .y_offset_binned = 14,
                           .y_offset_binned_later = 14,
                           .binned_later_from = 0,
                           .sharpen_divisor = 3,
                           .sharpen_8bit = true,
                           .start = kStart1225};

// The denoise block's registers; the control at 0x4100 takes the coefficient routine's answer.
constexpr DenoiseMap kDenoiseMap1227{
    .range = {0x9000, 0x9100, 0x9200, 0x9300, 0x9400, 0x9500, 0x9600, 0x9700, 0x9800, 0x9900, 0x9A00,
              0x9B00, 0x9C00, 0x9D00, 0x9E00, 0x9F00, 0x4500, 0x4600, 0x4700, 0x4800, 0x4900, 0x4A00},
    .spatial = {0x4B00, 0x4C00, 0x4D00, 0x4E00, 0x4F00, 0x5100},
    .control_reg = 0x4100};

}  // namespace

const Row1227& RowCPid1227() { return kRow1227; }
const Row1227& RowCPid1225() { return kRow1225; }
std::span<const ListTriple> StartUpTable1227() { return kStartUp1227; }

uint32_t YOffset1227(const Row1227& row, uint8_t index, uint16_t version) {
  if (index != 1 && index != 2) return row.y_offset_full;
  return version >= row.binned_later_from ? row.y_offset_binned_later : row.y_offset_binned;
}

// ---- Exposure ------------------------------------------------------------------------------

HwList ExposureList1227(const cooled_b::Exposure5440& e, uint32_t line_length, uint32_t min_frame) {
  const uint32_t shutter_clocks = line_length * e.shutter;  // the camera's 32-bit product
  const uint64_t period = uint64_t(min_frame) * line_length;
  HwList l;
  SensorPort(l, 0x1000, 0x0B, e.shutter);
  SensorPort(l, 0x1000, 0x0C, e.shutter >> 8);
  AppendPairF(l, 0x4000, 0x5000, e.frame);
  AppendPairF(l, 0xEC05, 0xEC06, e.ticks);
  AppendPairF(l, 0xEC30, 0xEC31, shutter_clocks);
  return l.Fpga(0xEC24, uint16_t(period >> 32)).Fpga(0xEC26, uint16_t(period >> 16)).Fpga(0xEC25, uint16_t(period));
}

HwList SequencerExposureList1227(uint32_t step, const cooled_b::Exposure5440& e, uint32_t line_length) {
  const uint32_t shutter_clocks = line_length * e.shutter;
  HwList l;
  l.Fpga(0xEC52, step);
  AppendPairF(l, 0xEC41, 0xEC42, e.ticks);
  l.Fpga(0xEC43, e.shutter & 0xFFFF).Fpga(0xEC45, e.frame >> 16).Fpga(0xEC44, e.frame & 0xFFFF);
  return AppendPairF(l, 0xEC38, 0xEC39, shutter_clocks);
}

// ---- Readout, window, bandwidth -------------------------------------------------------------------

std::span<const ListTriple> ReadoutModeTable1227(uint8_t index) { return kReadout1227[index < 3 ? index : 0]; }

HwList WindowList1227(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint32_t x_offset, uint32_t y_offset) {
  return HwList()
      .Fpga(0xA200, (w / 4) & 0xFFFF)
      .Fpga(0xA400, h & 0xFFFF)
      .Fpga(0xA600, ((x + x_offset) / 4) & 0xFFFF)
      .Fpga(0xA800, (y + y_offset) & 0xFFFF);
}

uint16_t ReadoutWait1227(bool usb3, bool deep) {
  if (usb3) return deep ? 1500 : 2;
  return deep ? 31000 : 13000;
}

HwList DenoiseList1227(uint8_t strength) { return DenoiseCoefficientList(kDenoiseMap1227, strength); }

// ---- Driver ------------------------------------------------------------------------------------

CPid1227::CPid1227(const Row1227& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid1227>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kClock1227;
  m_trigger_source = kGroupFIo.software_source;
}

CPid1227::~CPid1227() = default;

uint32_t CPid1227::GetCaps() { return CUsb::GetCaps() | CapsOfVersion(m_row.caps, m_version); }

// ---- Step hooks ---------------------------------------------------------------------------------

uint32_t CPid1227::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcMode1227: return m_trigger_mode.load(std::memory_order_relaxed);
    default: return 0;
  }
}

HRESULT CPid1227::Body(const Step& step) {
  switch (step.id) {
    case kBodyReadout1227: return WriteReadoutMode();
    case kBodyTriggerOn1227: return SetSensorTrigger(true);
    case kBodyTriggerOff1227: return SetSensorTrigger(false);
    case kBodyKeptSource1227: return CIoUsb::SetTriggerSource(m_trigger_source);
    case kBodySoftware1227: return CIoUsb::SetTriggerSource(kGroupFIo.software_source);
    case kBodyMixed1227: return WriteRegister(this, kGroupFIo.mixed, IoLineMixed() ? 1 : 0);
    case kBodyVideo1227: return VideoModeWrites();
    case kBodyIsp1225: return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), 4, 2);
    case step_body::kExpoGain: return CallExpoProcGain();
    default: return E_NOTIMPL;
  }
}

// ---- Start, still, stop ---------------------------------------------------------------------------

HRESULT CPid1227::InitSensor() { return RunSteps(*this, *this, m_row.start); }

// Continuous readout off, 10 ms; not looked at.
void CPid1227::ShutdownCamera() {
  (void)WriteRegister(this, 0x0A00, 0);
  win::SleepMs(10);
}

HRESULT CPid1227::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  (void)RunSteps(*this, *this, kStill1227);
  return S_OK;
}

HRESULT CPid1227::WriteReadoutMode() {
  const cooled_b::Mode5440 mode = cooled_b::ModeOf5440(index());
  // Pair by pair; a refused write ends the table, not the mode switch.
  for (const ListTriple& t : ReadoutModeTable1227(index())) {
    if (FAILED(WriteRegister(this, t.reg, t.value))) break;
  }
  (void)WriteSensorWindow(mode.width, mode.height, 0, 0);
  (void)SetBandwidth(m_bandwidth, false);
  return CallExpoProcBoth();
}

// ---- Window, frame memory, bandwidth, depth, region ---------------------------------------------------

HRESULT CPid1227::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  const uint8_t i = index();
  const HwList window = WindowList1227(w, h, x, y, cooled_b::ModeOf5440(i).x_offset, YOffset1227(m_row, i, m_version));
  for (const HwTriple& t : window.triples()) (void)WriteRegister(this, t.reg, t.value);
  return WriteFrameMemory(w, h);
}

HRESULT CPid1227::WriteFrameMemory(uint32_t w, uint32_t h) {
  uint16_t ring = ring_depth();
  const HRESULT hr = uncooled_d::ConfigDdrFrames4(Port(),
                                                  {.width = uint16_t(w),
                                                   .height = uint16_t(h),
                                                   .deep = PlbIsHighDepth(),
                                                   .realtime = m_realtime != 0,
                                                   .fpga_version = m_version},
                                                  ring);
  m_ring.store(ring, std::memory_order_relaxed);
  return hr;
}

// The shortest frame and line length follow the index, record, depth and level. Every
// write goes out; the first failed one is answered and the frame rate is then left as it
// was (a bandwidth that did not reach the camera must not be reported as set).
HRESULT CPid1227::SetBandwidth(uint8_t percent, bool apply) {
  const uint8_t i = index();
  m_min_frame.store(cooled_b::ModeOf5440(i).frame_min, std::memory_order_relaxed);
  HRESULT hr = WriteFrameMemory(window_width(), window_height());
  const bool deep = PlbIsHighDepth();
  const uint32_t base = cooled_b::LineLengthBase5440(i, Usb3(), deep);
  m_base.store(base, std::memory_order_relaxed);
  const uint32_t l = cooled_b::LineLength5440(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT line = WriteRegister(this, 0x8000, uint16_t(l));
  const HRESULT wait = WriteRegister(this, 0xEC28, ReadoutWait1227(Usb3(), deep));
  for (const HRESULT r : {line, wait}) {
    if (SUCCEEDED(hr)) hr = r;
  }
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

void CPid1227::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
}
void CPid1227::SetPixelFormat(uint8_t /*previous*/) { SetHighBitDepth(PlbIsHighDepth()); }

HRESULT CPid1227::SetRealtime(uint8_t mode) {
  m_realtime = mode;
  const auto [reg, value] = uncooled_d::RealtimeWrite12A7(m_version, mode, ring_depth());
  return WriteRegister(this, reg, value);
}

RoiRect CPid1227::AlignRoi(const RoiRect& rect) {
  const cooled_b::Mode5440 m = cooled_b::ModeOf5440(index());
  return AlignRoiF(rect, m.width, m.height);
}

// All zero (or off the sensor): the whole readout. The line length and frame rate follow;
// nothing is answered.
void CPid1227::WriteRoiRegisters(const RoiRect& rect) {
  const cooled_b::Mode5440 m = cooled_b::ModeOf5440(index());
  const RoiRect g = RegionOrFrame(rect, m.width, m.height);
  (void)WriteSensorWindow(uint32_t(g.right - g.left) & 0xFFFF, uint32_t(g.bottom - g.top) & 0xFFFF, uint32_t(g.left),
                          uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

cooled_b::Timing5440 CPid1227::Timing(uint32_t line_length, uint32_t min_frame) const {
  return {.line_length = line_length, .frame_min = min_frame, .precise = m_precise, .mode = index()};
}

HRESULT CPid1227::SetExpoTimeInternal(uint32_t time) {
  const uint32_t h = line_length();
  const uint32_t vmin = min_frame();
  const cooled_b::Exposure5440 e = cooled_b::ExposureOf5440(time, Timing(h, vmin));
  cooled_b::TraceExposure5440(e, Timing(h, vmin));
  return SendBulkPairs(ExposureList1227(e, h, vmin));
}

HRESULT CPid1227::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(cooled_b::GainList5440(gain)); }

uint32_t CPid1227::GetMaxFrameRate() { return cooled_b::PreciseMax5440(min_frame(), line_length()); }
uint32_t CPid1227::GetMinFrameRate() { return cooled_b::PreciseMin5440(line_base()); }

// ---- Trigger, sequencer, processor ---------------------------------------------------------------------

HRESULT CPid1227::SetSensorTrigger(bool on) {
  StepChain c;
  if (on) {
    c.Then([&] { return WriteRegister(this, 0x0A00, 0); })
        .Then([&] { return DdrFlush(); })
        .Then([&] { return WriteRegister(this, kGroupFIo.trigger_mode, 1); });
  } else {
    c.Then([&] { return DdrFlush(); })
        .Then([&] { return WriteRegister(this, 0x0A00, 0xFFFF); })
        .Then([&] { return WriteRegister(this, kGroupFIo.trigger_mode, 0); });
  }
  return c.result();
}

// The trigger off (each write only after the one before went through), the mixed flag
// whatever came of it, the sequencer off and, when that went through, exposure and gain.
HRESULT CPid1227::VideoModeWrites() {
  (void)SetSensorTrigger(false);
  (void)WriteRegister(this, kGroupFIo.mixed, 0);
  const HRESULT hr = WriteRegister(this, kGroupFIo.sequencer_on, 0);
  if (SUCCEEDED(hr)) (void)CallExpoProcBoth();
  return hr;
}

void CPid1227::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, kTriggerMode1227); }

HRESULT CPid1227::IoLineRearm() { return RunSteps(*this, *this, kRearm1227); }

HRESULT CPid1227::SoftwareTrigger(uint16_t count) {
  uncooled_a::IoLineRow row = GroupFIoRow(m_clock_factor, GetCaps());
  row.count_pulse = uncooled_a::PulseForm::kRegisterByRegister;
  return uncooled_a::TriggerFramesIoLine(*this, row, count);
}

HRESULT CPid1227::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, kGroupFIo, mode); }

HRESULT CPid1227::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t h = line_length();
  const cooled_b::Exposure5440 e = cooled_b::ExposureOf5440(time, Timing(h, min_frame()));
  return SendPairs(SequencerExposureList1227(step, e, h));
}

HRESULT CPid1227::SetSequencerGain(uint32_t step, uint32_t gain) {
  const HRESULT hr = WriteRegister(this, kGroupFIo.sequencer_step, uint16_t(step));
  if (FAILED(hr)) return hr;
  // The sensor's code + 1: 0 in the register means "the ordinary gain".
  return WriteRegister(this, kGroupFIo.step_gain, uint16_t(GainCodeOf(kInverse11BitGain, gain) + 1));
}

// The strength (1225: a third of it, 8 bits) to both sharpen registers; radius and
// threshold stay in the camera.
HRESULT CPid1227::SetSharpen(int32_t strength) {
  int32_t s = strength / m_row.sharpen_divisor;
  const uint16_t v = m_row.sharpen_8bit ? uint8_t(s) : uint16_t(s);
  const HRESULT hr = WriteRegister(this, 0x4200, v);
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0x4300, v);
}

HRESULT CPid1227::SetDenoise(uint8_t strength) { return SendBulkPairs(DenoiseList1227(strength)); }

}  // namespace ostrel::models::uncooled_f
