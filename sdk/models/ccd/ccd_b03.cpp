#include "models/ccd/ccd_b03.h"

#include <algorithm>
#include <cmath>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/cooling.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::ccd {

namespace {

HRESULT SendOneB03Write(CUsb& usb, const B03Write& w) {
  switch (w.op) {
    case B03Op::kReg:
      return WriteRegister(&usb, w.reg, w.value);
    case B03Op::kBulk: {
      // The request takes little-endian {register, value} words; bWriteRegBulk frames them.
      std::array<uint16_t, 2 * kB03BulkPairs> words{};
      for (size_t i = 0; i < w.pairs; ++i) {
        words[2 * i] = w.bulk[i].reg;
        words[2 * i + 1] = w.bulk[i].value;
      }
      return bWriteRegBulk(&usb, uint32_t(w.pairs) * 4, words.data());
    }
    case B03Op::kPause:
      win::SleepMs(w.value);
      return S_OK;
    case B03Op::kDdrFlush:
      return usb.DdrFlush();
    case B03Op::kStreamReset:
      return StreamReset(usb);
    case B03Op::kLegacyInit:
      return usb.bLegacyInit(uint8_t(w.value));
  }
  return E_UNEXPECTED;
}

// The camera's frame memory in bytes.
constexpr uint32_t kB03FrameMemoryBytes = 512000000;
// Bytes the camera adds to every frame in its memory.
constexpr uint32_t kB03FrameOverhead = 4104;

// The cooler registers: switch, target, drive, fan, stage and stop, and the readings.
constexpr uint16_t kB03CoolerSwitch = 0x4200;
constexpr uint16_t kB03CoolerTarget = 0x4300;
constexpr uint16_t kB03CoolerStage = 0x4400;
constexpr uint16_t kB03CoolerStop = 0x4500;
constexpr uint16_t kB03CoolerVoltage = 0x4600;
constexpr uint16_t kB03CoolerDrive = 0x4800;
constexpr uint16_t kB03Fan = 0x4900;
constexpr uint16_t kB03FanStop = 0x4A00;
constexpr uint16_t kB03Temperature = 0x4000;

// The cooler waits this long between its steps.
constexpr uint16_t kB03CoolerSettleMs = 20;

// The older FPGAs' gain steps: the code of the first row whose bound the gain is below.
constexpr GainRange kB03OldGainSteps[] = {{.last = 109, .code = 55}, {.last = 129, .code = 59}, {.last = 149, .code = 61}};
constexpr RangeGain kB03OldGain{.ranges = kB03OldGainSteps, .top = 63};
constexpr uint16_t kB03NewGainFpga = 0x200;

// A reading of the frame's cooler form: register 0x4000, primed while the cooler is off,
// a failed priming ending the read.
constexpr FirstGenerationCooler kB03Readings = [] {
  FirstGenerationCooler readings;
  readings.temperature = kB03Temperature;
  readings.priming_fails = true;
  return readings;
}();

}  // namespace

B03Write B03Bulk(std::initializer_list<B03Pair> pairs, bool checked) {
  B03Write w{.op = B03Op::kBulk, .reg = 0, .value = 0, .checked = checked};
  for (const B03Pair& p : pairs) {
    if (w.pairs == kB03BulkPairs) break;
    w.bulk[w.pairs++] = p;
  }
  return w;
}

HRESULT SendB03Writes(CUsb& usb, std::span<const B03Write> writes) {
  for (const B03Write& w : writes) {
    const HRESULT hr = SendOneB03Write(usb, w);
    if (w.checked && FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT OpenCcdB03(CUsb& usb, const FrameRow& row, CcdB03State& state) {
  if (row.open == nullptr) return E_UNEXPECTED;
  OpenOutcome outcome;
  const HRESULT hr = RunOpen(usb, *row.open, row.chip_id, outcome);
  if (FAILED(hr)) return hr;
  state.status = outcome.revision;
  state.fpga_version = outcome.version;
  return hr;
}

const B03Window& CcdB03WindowOf(uint8_t index) {
  return kCcdB03Windows[index < kCcdB03Windows.size() ? index : 0];
}

B03Writes CcdB03WindowWrites(const B03Window& window) {
  return {B03Bulk({{0xEC97, window.binning},
                   {0x0A00, window.skip},
                   {0x0B00, 0},
                   {0x0800, window.width},
                   {0x0900, window.height}})};
}

B03FrameMemory CcdB03FrameMemoryOf(uint32_t width, uint32_t height, bool high_depth) {
  const uint64_t pixels = uint64_t(width) * height;
  const uint64_t bytes = (high_depth ? 2 * pixels : pixels) + kB03FrameOverhead;
  B03FrameMemory m;
  m.frame_bytes = uint32_t(bytes);
  // A frame larger than the memory holds none: the count wraps as the camera's 16-bit one.
  m.ddr_frames = uint16_t(int64_t(kB03FrameMemoryBytes / bytes) - 1);
  const uint64_t block_pixels = high_depth ? 256 : 512;
  const uint64_t counted = pixels + (high_depth ? 32 : 64);
  m.blocks = uint32_t(counted / block_pixels);
  m.remainder = uint16_t((counted % block_pixels) / (high_depth ? 4 : 8));
  return m;
}

B03SpeedPlan CcdB03SpeedWrites(const CcdB03State& state, bool high_depth, uint16_t speed) {
  const B03FrameMemory m = CcdB03FrameMemoryOf(state.width, state.height, high_depth);
  const uint32_t ring = uint32_t(uint64_t(m.ddr_frames) * m.frame_bytes);
  B03SpeedPlan plan;
  plan.ddr_frames = m.ddr_frames;
  plan.writes = {
      B03Bulk({{0xB600, state.realtime ? uint16_t(0) : m.ddr_frames},
               {0xB800, uint16_t(ring)},
               {0xBA00, uint16_t(m.frame_bytes & 0xFFF8)},
               {0xBC00, uint16_t(m.frame_bytes >> 16)},
               {0xBE00, uint16_t(ring >> 16)}},
              false),
      B03Reg(0x5A00, m.remainder, false),
      B03Reg(0x5C00, uint16_t(m.blocks), false),
      B03Reg(0x5E00, uint16_t(m.blocks >> 16), false),
      B03Reg(0x0700, speed == 1 ? 0 : 1),
  };
  return plan;
}

HRESULT CcdB03SetSpeed(CUsb& usb, CcdB03State& state, bool high_depth, uint16_t speed) {
  const B03SpeedPlan plan = CcdB03SpeedWrites(state, high_depth, speed);
  const HRESULT hr = SendB03Writes(usb, plan.writes);
  if (SUCCEEDED(hr)) state.ddr_frames = plan.ddr_frames;
  return hr;
}

B03Writes CcdB03RealtimeWrites(bool on, uint16_t ddr_frames) {
  return {B03Reg(0xB600, on ? 0 : ddr_frames)};
}

B03Writes CcdB03AdOffsetWrites(int16_t offset) { return {B03Reg(0xEC81, uint16_t(0x5100 + offset))}; }

HRESULT CcdB03StartCamera(CUsb& usb, CIoUsb& io, CcdB03State& state, const CcdBState& timing,
                          const B03StartCalls& calls) {
  const B03Window& window = CcdB03WindowOf(timing.index);
  HRESULT hr = SendB03Writes(usb, CcdB03WindowWrites(window));
  if (FAILED(hr)) return hr;
  state.width = window.width;
  state.height = window.height;
  if (calls.set_speed) {
    hr = calls.set_speed();
    if (FAILED(hr)) return hr;
  }
  hr = usb.DdrFlush();
  if (FAILED(hr)) return hr;
  if (calls.ad_offset) {
    hr = SendB03Writes(usb, CcdB03AdOffsetWrites(*calls.ad_offset));
    if (FAILED(hr)) return hr;
  }
  const B03Write run[] = {B03Bulk({{0x0200, timing.high_depth ? uint16_t(1) : uint16_t(0)},
                                   {0x0100, 0xFFFF},
                                   {0xEE00, 1}})};
  hr = SendB03Writes(usb, run);
  if (FAILED(hr) || timing.trigger_mode == 0) return hr;
  hr = SendB03Writes(usb, CcdB03EnterTriggerWrites());
  if (FAILED(hr)) return hr;
  return io.SetTriggerSource(io.m_trigger_source);
}

B03Writes CcdB03StopWrites() { return {B03Reg(0x0100, 0, false), B03Pause(10)}; }

B03Writes CcdB03ExposureWrites(uint32_t microseconds) {
  const uint32_t units = std::max(microseconds / 4, 5u);
  return {B03Bulk({{0xEC05, uint16_t(units >> 16)}, {0xEC06, uint16_t(units)}, {0xEC25, 0x1000}})};
}

uint16_t CcdB03GainCode(uint16_t gain_percent, uint16_t fpga_version) {
  if (fpga_version >= kB03NewGainFpga) {
    const double g = GainFloor(gain_percent);
    return uint16_t(int32_t(63 - (600 / g - 1) * 63 / 5));
  }
  return GainCodeOf(kB03OldGain, gain_percent);
}

B03Writes CcdB03GainWrites(uint16_t gain_percent, uint16_t fpga_version) {
  return {B03Reg(0xEC80, CcdB03GainCode(gain_percent, fpga_version))};
}

B03Writes CcdB03EnterTriggerWrites() {
  return {B03Reg(0x0100, 0), B03DdrFlush(), B03Reg(0xEC00, 1), B03Pause(1), B03Reg(0x0100, 1)};
}

B03Writes CcdB03LeaveTriggerWrites() {
  return {B03DdrFlush(), B03Reg(0xEC00, 0), B03Reg(0x0100, 0), B03Pause(1), B03Reg(0x0100, 0xFFFF)};
}

void CcdB03SetTriggerMode(CUsb& usb, CIoUsb& io, uint8_t mode, bool mix,
                          const std::function<HRESULT()>& push_exposure_gain) {
  const B03Write open[] = {B03LegacyInit(0, false), B03Pause(10)};
  (void)SendB03Writes(usb, open);
  switch (mode) {
    case 0: {
      (void)SendB03Writes(usb, CcdB03LeaveTriggerWrites());
      const B03Write plain[] = {B03Reg(0xEC29, 0, false), B03Reg(0xEC50, 0, false)};
      (void)SendB03Writes(usb, plain);
      if (push_exposure_gain) (void)push_exposure_gain();
      break;
    }
    case 1:
      (void)SendB03Writes(usb, CcdB03EnterTriggerWrites());
      (void)io.SetTriggerSource(5);
      break;
    case 2: {
      (void)SendB03Writes(usb, CcdB03EnterTriggerWrites());
      const B03Write mixed[] = {B03Reg(0xEC29, mix ? 1 : 0, false)};
      (void)SendB03Writes(usb, mixed);
      break;
    }
    default:
      break;
  }
  const B03Write close[] = {B03DdrFlush(false), B03LegacyInit(3, false), B03Pause(10)};
  (void)SendB03Writes(usb, close);
}

HRESULT CcdB03SoftwareTrigger(CUsb& usb, CIoUsb& io, uint16_t frames, bool mix) {
  if (frames == 0xFFFF) return SendB03Writes(usb, CcdB03LeaveTriggerWrites());
  if (frames == 0) {
    B03Writes rearm = {B03LegacyInit(0), B03Pause(10)};
    const B03Writes leave = CcdB03LeaveTriggerWrites();
    const B03Writes enter = CcdB03EnterTriggerWrites();
    rearm.insert(rearm.end(), leave.begin(), leave.end());
    rearm.push_back(B03Pause(1));
    rearm.insert(rearm.end(), enter.begin(), enter.end());
    rearm.insert(rearm.end(), {B03Pause(1), B03DdrFlush(), B03LegacyInit(3), B03Pause(10)});
    return SendB03Writes(usb, rearm);
  }
  const HRESULT hr = io.SetBurstCount(frames);
  if (FAILED(hr)) return hr;
  constexpr uint8_t kSoftwareSource = 5;
  if (io.m_trigger_source != kSoftwareSource && !mix) return hr;
  const B03Write pulse[] = {B03Bulk({{0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}})};
  return SendB03Writes(usb, pulse);
}

HRESULT CcdB03SetHighBitDepth(CUsb& usb, bool high_depth, const std::function<HRESULT()>& set_speed) {
  const B03Write hold[] = {B03Reg(0xB200, 1, false), B03Pause(1), B03StreamReset(false), B03Pause(1),
                           B03Reg(0x0200, high_depth ? 1 : 0, false)};
  (void)SendB03Writes(usb, hold);
  if (set_speed) (void)set_speed();
  const B03Write release[] = {B03Reg(0xB200, 0)};
  return SendB03Writes(usb, release);
}

HRESULT CcdB03GetTemperature(CUsb& usb, const CcdB03State& state, int16_t* out) {
  return ReadCoolerTemperature(usb.Port(), kB03Readings, state.cooler_on ? 1 : 0, out);
}

HRESULT CcdB03ReadFpgaVersion(const CcdB03State& state, uint16_t* out) {
  if (out == nullptr) return E_POINTER;
  *out = state.fpga_version;
  return S_OK;
}

FrameReadPlan CcdB03FramePlan(const FrameRow& row, const CcdB03State& state, uint8_t trigger_mode,
                              uint32_t exposure_bound_us, uint64_t capacity) {
  FrameReadPlan plan = FrameReadPlanOf(row, state.fpga_version);
  plan.wait_ms = FrameWaitLimitMs(trigger_mode != 0, exposure_bound_us);
  plan.capacity = capacity;
  return plan;
}

B03Writes CcdB03TecWrites(bool on) {
  B03Writes writes = {B03Reg(kB03CoolerSwitch, 0)};
  if (!on) {
    writes.insert(writes.end(), {B03Pause(kB03CoolerSettleMs), B03Reg(kB03CoolerStop, 0)});
    return writes;
  }
  for (const B03Pair& step : {B03Pair{kB03Fan, 0}, B03Pair{kB03CoolerStage, 0}, B03Pair{kB03CoolerDrive, 50}}) {
    writes.insert(writes.end(), {B03Pause(kB03CoolerSettleMs), B03Reg(step.reg, step.value)});
  }
  writes.insert(writes.end(), {B03Pause(kB03CoolerSettleMs), B03Reg(kB03CoolerSwitch, 1)});
  return writes;
}

HRESULT CcdB03SetTecEnable(CUsb& usb, CcdB03State& state, bool on) {
  state.cooler_on = false;
  const HRESULT hr = SendB03Writes(usb, CcdB03TecWrites(on));
  if (on && SUCCEEDED(hr)) state.cooler_on = true;
  return hr;
}

uint16_t CcdB03TecTargetCode(int32_t tenths) {
  // Degrees in single precision and back, as the camera's tools compute it.
  const float degrees = float(tenths) * 0.1f;
  const float back = degrees * 10.0f;
  if (degrees >= 0) return uint16_t(int32_t(back));
  return uint16_t(int64_t(double(back) + 65536.0));
}

B03Writes CcdB03TecTargetWrites(int32_t tenths) {
  return {B03Pause(kB03CoolerSettleMs), B03Reg(kB03CoolerTarget, CcdB03TecTargetCode(tenths))};
}

B03Writes CcdB03FanWrites(int32_t level) {
  if (level != 0) return {B03Pause(kB03CoolerSettleMs), B03Reg(kB03Fan, 0)};
  return {B03Pause(kB03CoolerSettleMs),     B03Reg(kB03CoolerSwitch, 0, false),
          B03Pause(kB03CoolerSettleMs),     B03Reg(kB03FanStop, 0, false),
          B03Pause(kB03CoolerSettleMs),     B03Reg(kB03CoolerStop, 0)};
}

HRESULT CcdB03SetFanSpeed(CUsb& usb, CcdB03State& state, int32_t level) {
  if (level == 0) state.cooler_on = false;
  return SendB03Writes(usb, CcdB03FanWrites(level));
}

int32_t CcdB03GetTecVoltage(CUsb& usb, const CcdB03State& state) {
  RegisterPort& port = usb.Port();
  if (!state.cooler_on && FAILED(PrimeByPairs(port, kB03CoolerVoltage))) return -1;
  uint16_t value = 0;
  if (FAILED(port.ReadRegister(kB03CoolerVoltage, &value))) return -1;
  return value;
}

}  // namespace ostrel::models::ccd
