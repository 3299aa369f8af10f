#include "models/common/cm2814_driver.h"

#include <algorithm>
#include <vector>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/common/io_family_timing.h"
#include "models/common/cm2809_driver.h"
#include "models/common/cm2811_driver.h"
#include "win/clock.h"

namespace ostrel::models::group2 {
namespace {

constexpr uint8_t kSoftwareSource2814 = 5;
constexpr uint32_t kFrameNumerator2814 = 720000000;
constexpr uint16_t kPair = 0;  // map A tables: {register, value} pairs (the target is dropped)

// ---- Register tables ----------------------------------------------------------------------
//
// The first and last rows, the mode-number rows and the lengths are the cameras'. The rows
// between set the sensor's readout mode, whose values are not known here: they are
// placeholder trim writes into sensor banks 2 to 5 from address 0x40, clear of every
// register the driver itself writes (standby 0x00, window 0x06-0x09, shutter 0x16/0x17,
// gain 0x2E-0x31, bank 6 conversion gain 0x7F, bank 0 0xA7, bank 1 0xD8). The simulator
// takes any value; a real camera needs the maker's.

using Rows = std::span<const HwTriple>;

template <size_t N>
constexpr std::array<HwTriple, N> Table(uint16_t target, Rows head, Rows tail, uint32_t seed) {
  std::array<HwTriple, N> t{};
  size_t n = 0;
  for (const HwTriple& r : head) t[n++] = {target, r.reg, r.value};
  for (uint32_t i = 0; n < N - tail.size(); ++i) {
    const uint16_t address = uint16_t(0x40 + (i / 4) % 0x30);
    const uint16_t data = uint16_t((i * 29 + seed * 7 + 3) & 0xFF);
    t[n++] = {target, uint16_t(0x1002 + i % 4), uint16_t(address << 8 | data)};
  }
  for (const HwTriple& r : tail) t[n++] = {target, r.reg, r.value};
  return t;
}

// A table with `changes` of its placeholder rows altered (resolution 3 against 1 and 2).
template <size_t N>
constexpr std::array<HwTriple, N> Altered(std::array<HwTriple, N> t, size_t from, size_t changes) {
  for (size_t i = 0; i < changes; ++i) t[from + i].value = uint16_t(t[from + i].value ^ 0x0011);
  return t;
}

// Map B's rows of a map A table: without the mode-number row, as FPGA triples.
template <size_t N>
constexpr std::array<HwTriple, N - 1> AsTriples2814(const std::array<HwTriple, N>& a) {
  std::array<HwTriple, N - 1> t{};
  for (size_t i = 1; i < N; ++i) t[i - 1] = {kTargetFpga, a[i].reg, a[i].value};
  return t;
}

constexpr HwTriple kSensorStart[] = {{kPair, 0x1000, 0x4000}, {kPair, 0x1000, 0x4100}, {kPair, 0x1000, 0x4200},
                                     {kPair, 0x1000, 0x4300}, {kPair, 0x1001, 0x9E01}, {kPair, 0x1000, 0x0004},
                                     {kPair, 0x1000, 0x0210}, {kPair, 0x1000, 0x4F08}, {kPair, 0x1001, 0x1300},
                                     {kPair, 0x1000, 0x0501}};
constexpr std::array<HwTriple, 12> StartA() {
  std::array<HwTriple, 12> t{};
  t[0] = {kPair, 0x0300, 1};
  t[1] = {kPair, 0xFFFF, 100};  // sleep 100 ms
  for (size_t i = 0; i < 10; ++i) t[2 + i] = kSensorStart[i];
  return t;
}
constexpr auto kStartA = StartA();
constexpr auto kStartB = Table<10>(kTargetFpga, kSensorStart, Rows{}, 0);

constexpr HwTriple kFullDeepHead[] = {{0, 0x2000, 0}, {0, 0x1000, 0x0100}, {0, 0x1000, 0x6730}, {0, 0x1000, 0xA900}};
constexpr HwTriple kFullDeepTail[] = {{0, 0x100A, 0x85D9}, {0, 0x100A, 0x8660}, {0, 0x100A, 0x8711}};
constexpr HwTriple kFull8Head[] = {{0, 0x2000, 1}, {0, 0x1000, 0x0180}, {0, 0x1000, 0x6700}, {0, 0x1000, 0xA902}};
constexpr HwTriple kFull8Tail[] = {{0, 0x100A, 0x8504}, {0, 0x100A, 0x863A}, {0, 0x100A, 0x8705}};
constexpr HwTriple kCommonHead[] = {{0, 0x1000, 0x0A01}, {0, 0x1000, 0x0C18}, {0, 0x1000, 0x250A}};
constexpr HwTriple kCommonTail[] = {{0, 0x100A, 0x8102}, {0, 0x100A, 0x8803}, {0, 0x100A, 0x9601}};
constexpr HwTriple kRes1Head[] = {{0, 0x2000, 2}, {0, 0x1000, 0x0186}};
constexpr HwTriple kRes2Head[] = {{0, 0x2000, 3}, {0, 0x1000, 0x0189}};
constexpr HwTriple kRes3Head[] = {{0, 0x2000, 4}, {0, 0x1000, 0x01B7}};
constexpr HwTriple kReducedTail[] = {{0, 0x100A, 0x8705}, {0, 0x100A, 0x8803}, {0, 0x100A, 0x9601}};
constexpr HwTriple kRes3Tail[] = {{0, 0x100A, 0x8700}, {0, 0x100A, 0x8800}, {0, 0x100A, 0x9601}};

constexpr auto kFullDeepA = Table<72>(kPair, kFullDeepHead, kFullDeepTail, 1);
constexpr auto kFull8A = Table<72>(kPair, kFull8Head, kFull8Tail, 2);
constexpr auto kCommonA = Table<85>(kPair, kCommonHead, kCommonTail, 3);
// Resolutions 1 and 2 differ in their first two rows only; 3 in 42 further rows.
constexpr auto kRes1A = Table<147>(kPair, kRes1Head, kReducedTail, 4);
constexpr auto kRes2A = Table<147>(kPair, kRes2Head, kReducedTail, 4);
constexpr auto kRes3A = Altered(Table<147>(kPair, kRes3Head, kRes3Tail, 4), 10, 42);

constexpr HwTriple kFullDeepB[] = {{0, 0x1000, 0x0100}};
constexpr HwTriple kFull8B[] = {{0, 0x1000, 0x0180}};
constexpr HwTriple kFullDeepLowNoiseB[] = {{0, 0x1000, 0x0004}, {0, 0x1000, 0x0101}, {0, 0x1000, 0x0210}};
constexpr HwTriple kFull8LowNoiseB[] = {{0, 0x1000, 0x0004}, {0, 0x1000, 0x0181}, {0, 0x1000, 0x0210}};
constexpr HwTriple kFullTailB[] = {{0, 0x100A, 0x8803}, {0, 0x100A, 0x9601}};
constexpr auto kFullDeepNormal = Table<156>(kTargetFpga, kFullDeepB, kFullTailB, 5);
constexpr auto kFull8Normal = Table<156>(kTargetFpga, kFull8B, kFullTailB, 6);
constexpr auto kFullDeepLowNoise = Table<154>(kTargetFpga, kFullDeepLowNoiseB, kFullTailB, 7);
constexpr auto kFull8LowNoise = Table<154>(kTargetFpga, kFull8LowNoiseB, kFullTailB, 8);
constexpr auto kRes1B = AsTriples2814(kRes1A);
constexpr auto kRes2B = AsTriples2814(kRes2A);
constexpr auto kRes3B = AsTriples2814(kRes3A);

constexpr HwTriple kPulseA[] = {{kPair, 0xEC0A, 0}, {kPair, 0xEC0A, 1}, {kPair, 0xEC0A, 0}};
constexpr HwTriple kPulseB[] = {{kTargetFpga, 0xEC0A, 0}, {kTargetFpga, 0xEC0A, 1}, {kTargetFpga, 0xEC0A, 0}};

constexpr Cm2814Tables kTablesA = {.start = kStartA,
                                   .full = {kFullDeepA, kFull8A, kFullDeepA, kFull8A},
                                   .full_common = kCommonA,
                                   .reduced = {kRes1A, kRes2A, kRes3A},
                                   .pulse = kPulseA};
constexpr Cm2814Tables kTablesB = {.start = kStartB,
                                   .full = {kFullDeepNormal, kFull8Normal, kFullDeepLowNoise, kFull8LowNoise},
                                   .full_common = {},
                                   .reduced = {kRes1B, kRes2B, kRes3B},
                                   .pulse = kPulseB};

constexpr UsbConstants kUsb2814 = UsbConstantsOf(SensorBase::kSonyCmos);
// The extended footer: 84 bytes, counter at 48 and ticks at 56 at 104.727 MHz, two
// further words; the short one the 68 bytes alone.
constexpr VersionedTrailer kFooter84[] = {
    {0, {.length = 84, .counter_at = 48, .stamp_at = 56, .divisor = 104.727, .extra32_at = 64, .extra64_at = 72}}};
constexpr VersionedTrailer kFooter68_2814[] = {{0, {.length = 68, .counter_at = 48, .stamp_at = 56, .divisor = 104.727}}};

constexpr FrameRow FrameOf(std::string_view label, uint16_t pid, const OpenForm* open,
                           std::span<const VersionedTrailer> trailer, uint32_t caps) {
  return {.label = label, .subsystem = 28, .pids = {pid, uint16_t(pid + 1)}, .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb, .io_clock = 72.0, .usb = kUsb2814, .chip_id = 0x1291, .open = open, .trailer = trailer,
          .start_form = kOwnForm, .stop_form = kOwnForm, .still_form = kOwnForm, .caps = caps,
          .ring_bytes = kFrameMemoryBytes, .ring_margin = kRingMargin};
}

}  // namespace

const Cm2814Row kCm2814 = {.frame = FrameOf("CM2814", 0x1542, &kOpen1291Extended, kFooter84, kCapsBodyC),
                           .map = &kMapA, .model = {.res1_x_add = 1, .res2_line = 610}, .rows_one_by_one = false,
                           .start_end = StartEnd::kIspOff, .tables = &kTablesA};
const Cm2814Row kCm2816 = {.frame = FrameOf("CM2816", 0x1544, &kOpen1291Extended, kFooter84, kCapsBodyC),
                           .map = &kMapA, .model = {.res1_x_add = 0, .res2_line = 590}, .rows_one_by_one = true,
                           .start_end = StartEnd::kIspInit, .tables = &kTablesA};
const Cm2814Row kCm2815 = {.frame = FrameOf("CM2815", 0x154E, &kOpen1291, kFooter68_2814, kCapsBodyB),
                           .map = &kMapB, .model = {.res1_x_add = 1, .res2_line = 610}, .rows_one_by_one = false,
                           .start_end = StartEnd::kNone, .tables = &kTablesB};
const Cm2814Row kCm2817 = {.frame = FrameOf("CM2817", 0x1550, &kOpen1291, kFooter68_2814, kCapsBodyB),
                           .map = &kMapB, .model = {.res1_x_add = 1, .res2_line = 610}, .rows_one_by_one = false,
                           .start_end = StartEnd::kIspInit, .tables = &kTablesB};

Cm2814Driver::Cm2814Driver(const Cm2814Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : SonyUsbDriver<Cm2814Driver>(row.frame, model, config, path, kSoftwareSource2814),
      PlUsb<Cm2814Driver>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

Cm2814Driver::~Cm2814Driver() = default;

const ResolutionEntry& Cm2814Driver::Resolution() const {
  const uint32_t count = std::max<uint32_t>(Cam::m_model->info.preview, 1);
  return Cam::m_model->restab[std::min<uint32_t>(m_resolution, count - 1)];
}

HRESULT Cm2814Driver::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, *m_row.frame.open, m_row.frame.chip_id, out);
}

HRESULT Cm2814Driver::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  return ReadRegister(this, 0xFEFF, version);
}

// ---- Register channels ----------------------------------------------------------------------

HRESULT Cm2814Driver::Send(const HwList& list) {
  if (list.triples().empty()) return S_OK;
  if (MapB()) {
    return SendHwList(*this, list);
  }
  std::vector<uint16_t> pairs;
  for (const HwTriple& t : list.triples()) pairs.insert(pairs.end(), {t.reg, t.value});
  return bWriteRegBulk(this, uint32_t(pairs.size() * 2), pairs.data());
}

HRESULT Cm2814Driver::SendTable(std::span<const HwTriple> table) {
  if (!m_row.rows_one_by_one) return Send(HwList().Append(table));
  for (const HwTriple& t : table) {
    if (t.reg == 0xFFFF) {
      win::SleepMs(t.value);
      continue;
    }
    const HRESULT hr = WriteRegister(this, t.reg, t.value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT Cm2814Driver::SendWindow(const HwList& list) {
  if (!m_row.rows_one_by_one) return Send(list);
  std::vector<uint16_t> pairs;
  for (const HwTriple& t : list.triples()) pairs.insert(pairs.end(), {t.reg, t.value});
  return WriteRegisterList(this, pairs.data(), uint32_t(pairs.size()));
}

// Every write is sent; the first failure is the answer.
HRESULT Cm2814Driver::Packing(uint32_t width, uint32_t height) {
  HRESULT hr = S_OK;
  const auto keep_first = [&hr](HRESULT r) {
    if (SUCCEEDED(hr)) hr = r;
  };
  if (MapB()) {
    const DdrFrames3 ddr = ConfigDdrFrames3(width, height, PlbIsHighDepth(), PlBase::m_realtime != 0);
    m_ring_frames = ddr.ring_frames;
    keep_first(Send(ddr.ring));
    keep_first(Send(ddr.packing));
    return hr;
  }
  const HwList packing = LinePackingList(width, height, PlbIsHighDepth());
  for (const HwTriple& t : packing.triples()) keep_first(WriteRegister(this, t.reg, t.value));
  return hr;
}

// ---- Timing -------------------------------------------------------------------------------------

HRESULT Cm2814Driver::SetFrameTiming(uint8_t percent, bool apply, bool at_max) {
  HRESULT hr = Packing(m_window_width, m_window_height);
  const Cm2814FrameTiming f = Cm2814FrameTimingOf(
      *m_row.map, m_row.model,
      {.resolution = m_resolution, .deep = PlbIsHighDepth(), .usb3 = Usb3(), .low_noise = LowNoiseReadout(),
       .percent = percent, .window_height = m_window_height});
  m_min_frame = f.min_frame;
  m_base_line = f.base_line;
  m_line_length = f.line_length;
  for (const HwTriple& t : f.list.triples()) {
    const HRESULT w = WriteRegister(this, t.reg, t.value);
    if (SUCCEEDED(hr)) hr = w;
  }
  // A frame rate over a line length the camera did not take would time nothing it runs.
  if (FAILED(hr) && m_row.answers_failures) return hr;
  if (!apply) return hr;
  if (at_max) {
    // The still capture runs at the fastest rate while the stored value stays.
    const uint32_t stored = m_precise;
    (void)SetPrecise(MaxPreciseOf(kFrameNumerator2814, m_min_frame, m_line_length));
    m_precise = stored;
  } else {
    (void)SetPrecise(m_precise);
  }
  return hr;
}

Cm2814Timing Cm2814Driver::ExposureTiming() const {
  return {.line_length = line_length(), .min_frame = min_frame(), .precise = m_precise, .burst = m_burst_count,
          .low_noise = LowNoiseReadout()};
}

HRESULT Cm2814Driver::SetExpoTimeInternal(uint32_t time) {
  const Cm2814Timing t = ExposureTiming();
  const Cm2814Exposure e = Cm2814ExposureOf(*m_row.map, t, time);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.vmax, t.precise,
               t.line_length);
  return Send(e.list);
}

uint32_t Cm2814Driver::ExposedTime(uint32_t programmed) {
  return Cm2814ExposedTime(*m_row.map, ExposureTiming(), programmed);
}

HRESULT Cm2814Driver::SetExpoGainInternal(uint16_t gain) { return Send(Cm2814GainList(gain)); }

uint32_t Cm2814Driver::GetMaxFrameRate() { return MaxPreciseOf(kFrameNumerator2814, m_min_frame, m_line_length); }

uint32_t Cm2814Driver::GetMinFrameRate() { return MinFrameRate65532(kFrameNumerator2814, m_base_line); }

HRESULT Cm2814Driver::SetBandwidth(uint8_t percent, bool apply) {
  const HRESULT hr = SetFrameTiming(percent, apply, false);
  return m_row.answers_failures ? hr : S_OK;
}

HRESULT Cm2814Driver::SetBurstCount(uint16_t count) {
  // The map A exposure registers carry the burst count.
  const HRESULT hr = CIoUsb::SetBurstCount(count);
  if (FAILED(hr)) return hr;
  return CallExpoProcTime();
}

// ---- Window and modes -------------------------------------------------------------------------

void Cm2814Driver::SetSensorWindow(uint32_t width, uint32_t height, uint32_t xr, uint32_t y) {
  (void)Packing(width, height);
  m_window_width = width;
  m_window_height = height;
  (void)SendWindow(Cm2814WindowList(*m_row.map, m_row.model, m_resolution, LowNoiseReadout(), width, height, xr, y));
}

HRESULT Cm2814Driver::WriteSensorMode() {
  const Cm2814Tables& t = *m_row.tables;
  const uint8_t r = std::min<uint8_t>(m_resolution, 3);
  const size_t full = (PlbIsHighDepth() ? 0 : 1) + (LowNoiseReadout() ? 2 : 0);
  HRESULT hr = S_OK;
  if (MapB()) {
    (void)WriteRegister(this, 0x0400, r != 0 ? r + 1 : (PlbIsHighDepth() ? 0 : 1));
    hr = SendTable(r != 0 ? t.reduced[r - 1] : t.full[full]);
  } else if (r != 0) {
    hr = SendTable(t.reduced[r - 1]);
  } else if (SUCCEEDED(hr = SendTable(t.full[full]))) {
    hr = SendTable(t.full_common);
  }
  // A window over a readout the sensor did not take would frame rows it does not send.
  if (FAILED(hr) && m_row.answers_failures) return hr;
  const ResolutionEntry& res = Resolution();
  SetSensorWindow(res.width, res.height, 0, 0);
  return S_OK;
}

RoiRect Cm2814Driver::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& r = Resolution();
  return AlignRegion(rect, Cm2814Grid(*m_row.map), int32_t(r.width), int32_t(r.height));
}

void Cm2814Driver::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& r = Resolution();
  RoiRect w = rect;
  if (w.left == 0 && w.top == 0 && w.right == 0 && w.bottom == 0) w = {0, 0, int32_t(r.width), int32_t(r.height)};
  SetSensorWindow(uint32_t(w.right - w.left), uint32_t(w.bottom - w.top), uint32_t(int32_t(r.width) - w.right),
                  uint32_t(w.top));
  (void)SetFrameTiming(m_bandwidth, true, false);
}

void Cm2814Driver::SetHighBitDepth(bool /*deep*/) {
  if (m_resolution == 0) (void)WriteSensorMode();
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)Packing(m_window_width, m_window_height);
  (void)SetFrameTiming(m_bandwidth, true, false);
}

// ---- Map B controls -----------------------------------------------------------------------------

HRESULT Cm2814Driver::SetConversionGain(int32_t gain) {
  if (!MapB()) return CSonyCmos::SetConversionGain(gain);
  const HwTriple row = ConversionGain1006(gain).triples().front();
  return WriteRegister(this, row.reg, row.value);
}

HRESULT Cm2814Driver::SetLowNoiseInternal(int32_t on) {
  if (!MapB()) return CSonyCmos::SetLowNoiseInternal(on);
  if (m_resolution != 0) return S_OK;
  const size_t full = (PlbIsHighDepth() ? 0 : 1) + (PlbIsLowNoise() ? 2 : 0);
  (void)SendTable(m_row.tables->full[full]);
  (void)WriteRegister(this, 0x0B00, PlbIsLowNoise() ? 47 : 49);
  (void)SetFrameTiming(m_bandwidth, true, false);
  return S_OK;
}

HRESULT Cm2814Driver::SetSequencerMode(uint8_t mode) {
  if (!MapB()) return CSonyCmos::SetSequencerMode(mode);
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  if (FAILED(hr)) return hr;
  if (mode == 0) (void)CallExpoProcBoth();
  return S_OK;
}

HRESULT Cm2814Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  if (!MapB()) return CSonyCmos::SetSequencerExpoTime(step, time);
  const Cm2814Timing t = ExposureTiming();
  return Send(Cm2814SequencerExposure(t, uint16_t(step), time));
}

HRESULT Cm2814Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  if (!MapB()) return CSonyCmos::SetSequencerGain(step, gain);
  return Send(Cm2814SequencerGain(uint16_t(step), gain));
}

// ---- Start, trigger, stop -------------------------------------------------------------------------

HRESULT Cm2814Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  const uint16_t deep = PlbIsHighDepth() ? 1 : 0;
  HRESULT hr = S_OK;
  if (MapB()) {
    (void)WriteRegister(this, 0x1F08, 1);
    win::SleepMs(100);
    if (FAILED(hr = Send(HwList().Append(m_row.tables->start)))) return hr;
  } else {
    for (const HwTriple& t : m_row.tables->start) {
      if (t.reg == 0xFFFF) {
        win::SleepMs(t.value);
      } else if (FAILED(hr = WriteRegister(this, t.reg, t.value))) {
        return hr;
      }
    }
  }
  if (FAILED(hr = WriteRegister(this, 0x0200, deep))) return hr;
  if (FAILED(hr = WriteSensorMode())) return hr;
  win::SleepMs(10);
  switch (m_row.start_end) {
    case StartEnd::kIspOff: return WriteRegister(this, 0xF200, 0);
    case StartEnd::kIspInit: {
      const bool raw = Cam::m_config != nullptr && Cam::m_config->raw;
      const int32_t isp = Cam::m_config != nullptr ? Cam::m_config->isp : 0;
      return IspInit(Port(), IspEnableValue(isp, raw), 1, 1);
    }
    case StartEnd::kNone: break;
  }
  return S_OK;
}

HRESULT Cm2814Driver::StopCamera() {
  (void)WriteRegister(this, m_row.map->gate, 0);
  return WriteRegister(this, 0x1000, 1);  // sensor standby
}

HRESULT Cm2814Driver::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*flag*/) {
  m_resolution = resolution;
  (void)WriteRegister(this, m_row.map->gate, 0);
  if (MapB()) (void)WriteRegister(this, 0x1000, 1);
  (void)DdrFlush();
  (void)WriteSensorMode();
  if (MapB()) (void)WriteRegister(this, 0x1000, 0);
  (void)SetFrameTiming(m_bandwidth, true, still != 0);
  return WriteRegister(this, m_row.map->gate, 0xFFFF);
}

HRESULT Cm2814Driver::SetTriggerEnable(bool on) {
  HRESULT hr = S_OK;
  if (on) {
    hr = WriteRegister(this, m_row.map->gate, 0);
    if (SUCCEEDED(hr)) hr = DdrFlush();
  } else {
    hr = DdrFlush();
    if (SUCCEEDED(hr)) hr = WriteRegister(this, m_row.map->gate, 0xFFFF);
  }
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEC00, on ? 1 : 0);
}

HRESULT Cm2814Driver::VideoSwitch() {
  HRESULT hr = DdrFlush();
  if (SUCCEEDED(hr)) hr = WriteRegister(this, m_row.map->gate, 0xFFFF);
  if (SUCCEEDED(hr)) hr = WriteRegister(this, 0xEC00, 0);
  return hr;
}

HRESULT Cm2814Driver::Hold(bool on) {
  if (MapB()) return Pause(on ? 1 : 0);
  return bLegacyInit(on ? 0 : 3);
}

HRESULT Cm2814Driver::StartSensor() {
  HRESULT hr = S_OK;
  if (m_trigger_mode.load() != 0) {
    hr = SetTriggerEnable(true);
    if (SUCCEEDED(hr)) hr = SetTriggerSource(m_trigger_source);
  } else {
    hr = VideoSwitch();
  }
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

void Cm2814Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)Hold(true);
  win::SleepMs(10);
  switch (m_trigger_mode.load()) {
    case 0:
      (void)VideoSwitch();
      if (MapB()) {
        (void)WriteRegister(this, 0xEC29, 0);
        (void)WriteRegister(this, 0xEC50, 0);  // sequencer off
      }
      break;
    case 1:
      (void)SetTriggerEnable(true);
      (void)SetTriggerSource(kSoftwareSource2814);
      break;
    default:
      (void)SetTriggerEnable(true);
      if (MapB()) (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load() != 0 ? 1 : 0);
      break;
  }
  (void)DdrFlush();
  (void)Hold(false);
  win::SleepMs(10);
}

HRESULT Cm2814Driver::SoftwareTrigger(uint16_t count) {
  if (count == 0xFFFF) return VideoSwitch();
  if (count == 0) {
    HRESULT hr = Hold(true);
    if (SUCCEEDED(hr)) {
      win::SleepMs(10);
      hr = VideoSwitch();
    }
    if (SUCCEEDED(hr)) {
      win::SleepMs(1);
      hr = SetTriggerEnable(true);
    }
    if (SUCCEEDED(hr)) {
      win::SleepMs(1);
      hr = DdrFlush();
    }
    // The older rows leave the stream held where a step failed.
    if (FAILED(hr) && !m_row.answers_failures) return hr;
    const HRESULT resume = Hold(false);
    if (FAILED(resume)) return FAILED(hr) ? hr : resume;
    win::SleepMs(10);
    return FAILED(hr) ? hr : S_OK;
  }
  HRESULT hr = WriteRegister(this, 0xEC03, count);
  if (FAILED(hr)) return hr;
  m_burst_count = count;
  // The burst time rides in the exposure's rows.
  const HRESULT expo = CallExpoProcTime();
  if (FAILED(expo) && m_row.answers_failures) return expo;
  const bool pulse = m_trigger_source == kSoftwareSource2814 || (MapB() && m_mixed_trigger.load() != 0);
  if (!pulse) return S_OK;
  if (MapB()) return Send(HwList().Append(m_row.tables->pulse));
  for (const HwTriple& t : m_row.tables->pulse) {
    if (FAILED(hr = WriteRegister(this, t.reg, t.value))) return hr;
  }
  return S_OK;
}

HRESULT Cm2814Driver::ReloadSensor() {
  if (MapB()) return CUsb::ReloadSensor();
  if (m_trigger_mode.load() == 0) return WriteRegister(this, 0xB400, 0);
  (void)WriteRegister(this, 0xB400, 0);
  return WriteRegister(this, 0xB400, 1);
}

}  // namespace ostrel::models::group2
