#include "models/common/chip_183a_frame_memory.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/sensor/isp_registers.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/common/frame_memory.h"

namespace ostrel::models::uncooled_a {

namespace {

using step::Pair;

constexpr uint16_t kFramesUa01 = 0x0A00;  // 0 stops, 0xFFFF runs

constexpr uint16_t kBodyReadoutModeUa01 = 1;
constexpr uint16_t kBodyIspUa01 = 2;
constexpr uint16_t kBodyExpoGainUa01 = 3;

// The start table (30 pairs): the FPGA's stream off, the sensor block, the sensor's
// mode register 0:02 cleared.
constexpr auto kStartTableUa01 = JoinTables(JoinTables(std::array<ListTriple, 2>{Pair(0xE000, 0), Pair(kFramesUa01, 0)},
                                                   kSensorBlock183a),
                                        std::array<ListTriple, 1>{Pair(0x1000, 0x0200)});
// The run table (20 pairs): the sensor's settings, out of standby at 5 and 25 ms, the
// frames running, 0xB900 = 1 and the focus direction 0xC900 = 0.
constexpr auto kRunTableUa01 = std::array<ListTriple, 20>{
    Pair(0x1000, 0x0800), Pair(0x1000, 0x0D00), Pair(0x1000, 0x0E00), Pair(0x1000, 0x0F00), Pair(0x1000, 0x1000),
    Pair(0x1000, 0x1100), Pair(0x1000, 0x1A01), Pair(0x1000, 0x4504), Pair(0x1000, 0x6F00), Pair(0x1000, 0x7000),
    Pair(0x1000, 0x7100), Pair(0x1000, 0x7200), Pair(0x1000, 0x0002), step::Sleep(5),        Pair(0x1000, 0x0000),
    step::Sleep(25),      Pair(0x1000, 0x0111), Pair(kFramesUa01, 0xFFFF), Pair(0xB900, 0x0001), Pair(0xC900, 0x0000)};
// The still switch's restart: out of standby, the frames running.
constexpr auto kRestartTableUa01 = JoinTables(kLeaveStandby183a, std::array<ListTriple, 1>{Pair(kFramesUa01, 0xFFFF)});
static_assert(kStartTableUa01.size() == 30 && kRestartTableUa01.size() == 6);

constexpr Step kStartUa01[] = {step::Table(kStartTableUa01, OnFail::kReturn),
                           {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
                           step::Body(kBodyReadoutModeUa01, OnFail::kIgnore),
                           step::Table(kRunTableUa01, OnFail::kReturn),
                           step::Body(kBodyIspUa01, OnFail::kReturn),
                           step::Write(0xEE00, 1, OnFail::kReturn)};

constexpr Step kStopUa01[] = {step::Write(kFramesUa01, 0), step::Wait(10)};

// After the index is stored: stream off, sensor standby, the new readout and the gain,
// then the restart, whose first failure is answered.
constexpr Step kStillUa01[] = {step::Write(kFramesUa01, 0, OnFail::kIgnore), step::Write(0x1000, 0x0003, OnFail::kIgnore),
                           step::Body(kBodyReadoutModeUa01, OnFail::kIgnore), step::Body(kBodyExpoGainUa01, OnFail::kIgnore),
                           step::Table(kRestartTableUa01, OnFail::kReturn)};

constexpr VersionedTrailer kTrailer68Ua01[] = {{0, TrailerFromEnd(68, kTickClock183aMemory)}};

constexpr OpenTailStep kOpenTailUa01[] = {{.op = OpenTailOp::kRevisionByte},
                                      {.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};

constexpr FrameRow FrameRowUa01() {
  FrameRow r = UncooledFrameRow("Ua01", 0x14FB, 0x14FC, kChipId183a, &kOpenUsb183aFpga, kTrailer68Ua01);
  r.ring_bytes = kFrameMemoryBytes;
  r.ring_margin = kRingMargin;
  r.still_reads = 2;  // a repeated request reads a second frame and answers that one
  return r;
}

uint32_t Saturated32Ua01(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(v); }

}  // namespace

constexpr OpenForm kOpenUsb183aFpga{.chip_reg = 0xFFFF, .tail = kOpenTailUa01};

const Row183aMemory kUa01{.frame = FrameRowUa01()};

// ---- Arithmetic ---------------------------------------------------------------------------

Exposure183aMemory ExposureOf183aMemory(uint32_t time_us, const Timing183aMemory& t) {
  Exposure183aMemory x;
  x.numbers = cooled_b::ExposureOf5440(time_us, t);
  const cooled_b::Exposure5440& n = x.numbers;
  const uint32_t offset = Saturated32Ua01(uint64_t(t.line_length) * n.shutter);
  const uint64_t readout = uint64_t(t.frame_min) * t.line_length;
  x.list = ShutterList183a({.lines = n.lines, .frame = n.frame, .shutter = n.shutter});
  x.list.Fpga(0xEC05, n.ticks >> 16)
      .Fpga(0xEC06, n.ticks & 0xFFFF)
      .Fpga(0xEC30, offset >> 16)
      .Fpga(0xEC31, offset & 0xFFFF)
      .Fpga(0xEC24, uint32_t(readout >> 32) & 0xFFFF)
      .Fpga(0xEC26, uint32_t(readout >> 16) & 0xFFFF)
      .Fpga(0xEC25, uint32_t(readout) & 0xFFFF);
  return x;
}

uint16_t LinkConstant183aMemory(bool usb3, bool deep) {
  if (usb3) return deep ? 1500 : 2;
  return deep ? 31000 : 13000;
}

Ddr183aMemory ConfigDdrOf183aMemory(uint32_t w, uint32_t h, bool deep, bool realtime) {
  group3::DdrRing ring = group3::ConfigDdrFrames1(w, h, deep, realtime);
  const LinePackingValues packing = LinePacking(w & 0xFFFF, h & 0xFFFF, deep);
  Ddr183aMemory out;
  out.slots = ring.count;
  out.ring = std::move(ring.frames);
  out.packing.Fpga(0x5C00, packing.word).Fpga(0x5E00, packing.rows);
  return out;
}

HwList WindowList183aMemory(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  return l.Fpga(0xA200, w >> 2)
      .Fpga(0xA400, h)
      .Fpga(0xA600, (x + cooled_b::ModeOf5440(index).x_offset) >> 2)
      .Fpga(0xA800, y + (index == 0 ? 40 : 14));
}

HwList FocusList183aMemory(int32_t value) {
  HwList l;
  if (value == 1 || value == 0) return l.Fpga(0xC900, value == 1 ? 0 : 1).Fpga(0xC000, 0).Fpga(0xC000, 1);
  return l.Fpga(0xC000, 0).Fpga(0xC200, 0).Fpga(0xC200, 1);
}

// ---- Driver -------------------------------------------------------------------------------

CUa01::CUa01(const Row183aMemory& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa01>(row.frame, model, config, path) {}

CUa01::~CUa01() = default;

uint32_t CUa01::Source(uint8_t src) { return src == step_src::kDepth && PlbIsHighDepth() ? 1 : 0; }

HRESULT CUa01::Body(const Step& step) {
  switch (step.id) {
    case kBodyReadoutModeUa01: WriteReadoutMode(); return S_OK;
    case kBodyIspUa01: {
      const bool raw = Cam::m_config != nullptr && Cam::m_config->raw;
      const int32_t isp = Cam::m_config != nullptr ? Cam::m_config->isp : 0;
      return IspInit(Port(), IspEnableValue(isp, raw), 4, 2);
    }
    case kBodyExpoGainUa01: return CallExpoProcGain();
    default: return E_NOTIMPL;
  }
}

uint32_t CUa01::GetCaps() { return CSonyCmos::GetCaps() | (m_version >= kReloadVersion183a ? 0x1u : 0u); }

HRESULT CUa01::InitSensor() { return RunSteps(*this, *this, kStartUa01); }

void CUa01::ShutdownCamera() { (void)RunSteps(*this, *this, kStopUa01); }

HRESULT CUa01::StartSensor() { return S_OK; }

HRESULT CUa01::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  return RunSteps(*this, *this, kStillUa01);
}

// The readout's mode words (index 0's for an index past 2), its whole window, the
// bandwidth and the exposure; nothing checked.
void CUa01::WriteReadoutMode() {
  const uint8_t i = index();
  const uint8_t readout = i == 1 || i == 2 ? i : 0;
  HwList mode;
  ReadoutList183a(mode, readout).Fpga(0x2000, readout);
  (void)SendPairs(mode);
  const cooled_b::Mode5440 m = cooled_b::ModeOf5440(i);
  WriteWindow(m.width, m.height, 0, 0);
  (void)SetBandwidth(m_bandwidth, false);
  (void)CallExpoProcBoth();
}

// ---- Window, ring, bandwidth ------------------------------------------------------------------

void CUa01::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  const HwList words = WindowList183aMemory(index(), w, h, x, y);
  for (const HwTriple& t : words.triples()) (void)WriteRegister(this, t.reg, t.value);
  (void)ConfigDdrFrames8(w, h);
}

HRESULT CUa01::ConfigDdrFrames8(uint32_t w, uint32_t h) {
  const Ddr183aMemory ddr =
      ConfigDdrOf183aMemory(w, h, PlbIsHighDepth(), m_realtime_on.load(std::memory_order_relaxed) != 0);
  m_ring_slots.store(ddr.slots, std::memory_order_relaxed);
  HRESULT hr = SendBulkPairs(ddr.ring);
  for (const HwTriple& t : ddr.packing.triples()) {
    const HRESULT written = WriteRegister(this, t.reg, t.value);
    if (SUCCEEDED(hr)) hr = written;
  }
  return hr;
}

// Every write goes out; the first refused one is answered (it used to answer 0 whatever
// the camera said), and the pipeline keeps the percentage for the next start either way.
HRESULT CUa01::SetBandwidth(uint8_t percent, bool apply) {
  const uint8_t i = index();
  const bool deep = PlbIsHighDepth();
  m_frame_min.store(cooled_b::ModeOf5440(i).frame_min, std::memory_order_relaxed);
  HRESULT hr = ConfigDdrFrames8(window_width(), window_height());
  const uint32_t base = cooled_b::LineLengthBase5440(i, Usb3(), deep);
  m_line_length_base.store(base, std::memory_order_relaxed);
  const uint32_t l = cooled_b::LineLength5440(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  for (const auto& [reg, value] : {std::pair<uint16_t, uint16_t>{0x8000, uint16_t(l)},
                                   std::pair<uint16_t, uint16_t>{0xEC28, LinkConstant183aMemory(Usb3(), deep)}}) {
    const HRESULT written = WriteRegister(this, reg, value);
    if (SUCCEEDED(hr)) hr = written;
  }
  if (apply) (void)SetPrecise(m_precise);
  return FAILED(hr) ? hr : S_OK;
}

uint32_t CUa01::GetMaxFrameRate() { return cooled_b::PreciseMax5440(frame_length_min(), line_length()); }

uint32_t CUa01::GetMinFrameRate() { return cooled_b::PreciseMin5440(line_length_base()); }

HRESULT CUa01::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : ring_slots());
}

// The depth from the current format (the argument is not looked at), then the bandwidth
// again: line length, ring and frame rate follow.
void CUa01::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
}

// ---- Exposure, gain -------------------------------------------------------------------------

Timing183aMemory CUa01::Timing() const {
  return {.line_length = line_length(), .frame_min = frame_length_min(), .precise = m_precise, .mode = index()};
}

HRESULT CUa01::SetExpoTimeInternal(uint32_t time) {
  const Timing183aMemory t = Timing();
  const Exposure183aMemory x = ExposureOf183aMemory(time, t);
  cooled_b::TraceExposure5440(x.numbers, t);
  return SendBulkPairs(x.list);
}

HRESULT CUa01::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList183a(gain)); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CUa01::AlignRoi(const RoiRect& rect) { return cooled_b::AlignRoi5440(rect, index()); }

// All zero, or a region outside the frame: the whole frame; then the ring and the frame
// rate for the new window.
void CUa01::WriteRoiRegisters(const RoiRect& rect) {
  const cooled_b::Mode5440 m = cooled_b::ModeOf5440(index());
  const RoiRect r = RegionOrFrame(rect, m.width, m.height);
  WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
  (void)SetBandwidth(m_bandwidth, true);
}

// ---- Focus and motors -------------------------------------------------------------------------

// The pulses' results are not looked at: the camera answers no position to check them by.
HRESULT CUa01::SetFocusPos(int32_t value) {
  const HwList pulses = FocusList183aMemory(value);
  for (const HwTriple& t : pulses.triples()) (void)WriteRegister(this, t.reg, t.value);
  return S_OK;
}

HRESULT CUa01::SetMotorNumber(int32_t count) { return WriteRegister(this, 0xCD00, uint16_t(count)); }

HRESULT CUa01::MoveMotor(uint16_t motor, uint16_t position) {
  HwList l;
  return SendBulkPairs(l.Fpga(0xCE00, motor).Fpga(0xCF00, position));
}

HRESULT CUa01::SetMotorPos(int32_t value) { return MoveMotor(uint16_t(uint32_t(value) >> 16), uint16_t(value)); }

}  // namespace ostrel::models::uncooled_a
