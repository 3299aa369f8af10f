#include "models/common/sensor_3840.h"

#include <array>
#include <cmath>
#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_temperature.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cm2807_sensor_steps.h"
#include "models/common/cm2901_driver.h"
#include "models/common/family_a10.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/io_family_rows.h"
#include "models/common/onboard_isp_bodies.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

namespace {

constexpr uint32_t kWidth3840 = 3840;
constexpr uint32_t kHeight3840 = 2160;
// The group-B board's firmware from which its window offsets are 8 and 12: what this
// camera's board always has.
constexpr uint16_t kLaterWindowFirmware3840 = 2;
// Group 1's camera of this sensor on the same board: its mode tables.
constexpr int kSameSensorBoard3840 = 21;

// ---- The earlier generation's sensor lists ----
// The rows the camera documents are verbatim; the output timing registers 0x3D18 to
// 0x3D27 carry values not known here: placeholders, at registers no operation of the
// driver writes. Replace them with the sensor maker's settings when a real camera is at
// hand; the simulator takes any value.
constexpr uint16_t Placeholder3D(uint16_t reg, uint8_t mode) { return uint16_t(((reg * 13u) ^ (mode * 0x5Au)) & 0xFF); }

constexpr std::array<uint16_t, 28> BuildStart(uint8_t mode) {
  return {0x3008, 0x7F, 0x3009, 0x00, 0x300A, 0x5B, 0x300B, 0x50, 0x3114, 0x02, 0x3119, 0x00,
          0x311C, uint16_t(mode == 0 ? 0xC0 : 0x9B), 0x311D, 0x00, 0x3804, 0x02, 0x3807, 0x60, 0x3D04, 0x48,
          0x3D05, 0x09, 0x3D0C, 0x01, 0xFFFF, 10};
}
constexpr auto kStartFull = BuildStart(0);
constexpr auto kStartBinned = BuildStart(1);

// The readout's own rows between the common head and the common tail.
constexpr uint16_t kModeFullOwn[] = {0x301C, 0x04, 0x3022, 0x00, 0x3030, 0x01, 0x3031, 0x01, 0x3032, 0x01};
constexpr uint16_t kModeBinnedOwn[] = {0x301C, 0x00, 0x3020, 0x01, 0x3021, 0x01, 0x3022, 0x01,
                                       0x3030, 0x01, 0x3031, 0x00, 0x3032, 0x01, 0x30D5, 0x02};

template <size_t Rows>
constexpr std::array<uint16_t, 2 * Rows> BuildMode(uint8_t mode, std::span<const uint16_t> own) {
  std::array<uint16_t, 2 * Rows> t{};
  size_t i = 0;
  const auto row = [&](uint16_t reg, uint16_t value) {
    t[i++] = reg;
    t[i++] = value;
  };
  row(0x3008, 0x7F), row(0x3009, 0x00), row(0x300A, 0x5B), row(0x300B, 0x50);
  for (size_t k = 0; k + 1 < own.size(); k += 2) row(own[k], own[k + 1]);
  row(0x3114, 0x02), row(0x3119, 0x00), row(0x311C, mode == 0 ? 0xC0 : 0x9B), row(0x311D, 0x00);
  row(0x3804, 0x02), row(0x3807, 0x60), row(0x3D01, 0x03), row(0x3D04, 0x48), row(0x3D05, 0x09), row(0x3D0C, 0x01);
  for (uint16_t reg = 0x3D18; reg < 0x3D28; ++reg) row(reg, Placeholder3D(reg, mode));
  row(0x3D28, mode == 0 ? 0x5F : 0x4F), row(0x3D29, 0x00);
  return t;
}
constexpr auto kModeFull = BuildMode<37>(0, kModeFullOwn);
constexpr auto kModeBinned = BuildMode<40>(1, kModeBinnedOwn);
static_assert(kModeFull[72] == 0x3D29 && kModeBinned[78] == 0x3D29);

HRESULT SonyPairs3840(CUsb* usb, std::span<const uint16_t> pairs) {
  if (pairs.empty()) return S_OK;
  return WriteSonyI2CList(usb, pairs.data(), uint32_t(pairs.size()));
}

HwList ListOf3840(std::span<const ListTriple> rows) {
  HwList l;
  for (const ListTriple& t : rows) l.Add({t.target, t.reg, t.value});
  return l;
}

// The black level of both generations into the sensor's 10-bit pair (level / 4 with deep
// samples, level x 4 at 8 bits); both writes are made, the first failure answered.
template <class D>
HRESULT WriteBlackLevel3840(D& d, int32_t level) {
  const uint32_t v = group2::BlackLevelValue(level, d.PlbIsHighDepth());
  const HRESULT hr = WriteSonyI2C(&d, 0x30DC, v & 0xFF);
  return FirstFailure(hr, WriteSonyI2C(&d, 0x30DD, (v >> 8) & 3));
}

// The earlier generation's cooler: switch 0x4700 (the start list's first entry 0xB000),
// target 0x4800, thermometer 0x6100.
constexpr FirstGenerationCooler kCooler23{.tec = 0x4700, .target = 0x4800, .fan = 0xB000, .temperature = 0x6100};

}  // namespace

const Sensor3840Row kC23{.frame = *FrameRowOf("CCooledC23")};
const Sensor3840Row kC24{.frame = *FrameRowOf("CCooledC24")};

// ---- Arithmetic ---------------------------------------------------------------------------

std::span<const uint16_t> StartList3840C23(uint8_t mode) {
  if (mode == 0) return kStartFull;
  if (mode == 1) return kStartBinned;
  return {};
}

std::span<const uint16_t> ModeList3840C23(uint8_t mode) {
  if (mode == 0) return kModeFull;
  if (mode == 1) return kModeBinned;
  return {};
}

HwList ExposureRows3840C23(const cooled_b::Exposure3840& x, uint32_t line_length) {
  HwList l = x.camera;
  const uint32_t s = line_length * x.shutter;  // 32 bits, as the registers take it
  const uint64_t f = uint64_t(line_length) * 1080;
  l.Fpga(0xEC2A, s >> 16).Fpga(0xEC2B, s & 0xFFFF);
  return l.Fpga(0xEC24, uint32_t(f >> 32)).Fpga(0xEC29, uint32_t(f >> 16) & 0xFFFF).Fpga(0xEC25, f & 0xFFFF);
}

HwList SequencerRows3840C23(uint32_t step, const cooled_b::Exposure3840& x, uint32_t line_length) {
  // The exposure registers hold 32 bits: a longer count saturates, never wraps.
  const TickWords e = SplitTicks(x.ticks, TickWidth::k32);
  const uint32_t s = line_length * x.shutter;
  HwList l;
  l.Fpga(0xEC52, step).Fpga(0xEC41, e.high).Fpga(0xEC42, e.low).Fpga(0xEC43, x.shutter);
  l.Fpga(0xEC45, x.frame >> 16).Fpga(0xEC44, x.frame & 0xFFFF);
  return l.Fpga(0xEC38, s >> 16).Fpga(0xEC39, s & 0xFFFF);
}

HwList TransferRows3840C23(uint32_t w, uint32_t h, bool deep) {
  const uint64_t p = uint64_t(w & 0xFFFF) * (h & 0xFFFF);
  const uint64_t q = deep ? (p + 32) / 256 : (p + 64) / 512;
  const uint64_t r = deep ? ((p + 32) % 256) / 4 : ((p + 64) % 512) / 8;
  return HwList().Fpga(0x5A00, uint32_t(r)).Fpga(0x5C00, uint32_t(q & 0xFFFF)).Fpga(0x5E00, uint32_t(q >> 16));
}

HwList WindowRows3840C23(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode) {
  if (mode > 1) return HwList();
  return cooled_b::WindowList3840(w, h, x, y, mode, kLaterWindowFirmware3840);
}

HwList ModeTable3840C24(uint8_t mode) {
  if (mode > 1) return HwList();
  return ListOf3840(IoRow(kSameSensorBoard3840).mode[mode]);
}

ExposureResult Exposure3840C24(const group2::Cm2807Timing& in, uint32_t time_us) {
  return group3::Cm2901Exposure(in, time_us);
}

// ---- The earlier generation -----------------------------------------------------------------

CCooledC23::CCooledC23(const Sensor3840Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : GroupCModel(row.frame, kClock3840C23, {1000, kWidth3840, kHeight3840, 2250, 1000}, model, config, path) {}

CCooledC23::~CCooledC23() = default;

cooled_a::BoardControls CCooledC23::Controls() const { return {.first = &kCooler23}; }

HRESULT CCooledC23::InitSensor() {
  win::SleepMs(100);
  HRESULT hr = WriteRegister(this, 0x2000, 0);
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  if (FAILED(hr = SonyPairs3840(this, StartList3840C23(Mode())))) return hr;
  if (FAILED(hr = SonyPairs3840(this, cooled_b::CommonList3840()))) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  WriteModeTable();
  const uint16_t closing[] = {0x30DC, 0x0F, 0x30DD, 0x00, 0x3000, 0x00, 0xFFFF, 20};
  if (FAILED(hr = SonyPairs3840(this, closing))) return hr;
  return InitIsp(2, 2);
}

HRESULT CCooledC23::ResolutionRoutine() {
  WriteModeTable();
  return S_OK;
}

void CCooledC23::WriteModeTable() {
  const uint8_t mode = Mode();
  if (mode > 1) return;
  (void)SonyPairs3840(this, ModeList3840C23(mode));
  (void)WriteRegister(this, 0x2000, mode);
  (void)SetWindow(mode == 0 ? kWidth3840 : kWidth3840 / 2, mode == 0 ? kHeight3840 : kHeight3840 / 2, 0, 0);
}

HRESULT CCooledC23::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  StoreWindow(w, h);
  std::vector<uint16_t> sensor;
  HwList camera;
  const HwList rows = WindowRows3840C23(w, h, x, y, Mode());
  for (const HwTriple& t : rows.triples()) {
    if (t.target == kTargetFpga) {
      camera.Add(t);
    } else {
      sensor.insert(sensor.end(), {t.reg, t.value});
    }
  }
  HRESULT hr = SonyPairs3840(this, sensor);
  for (const HwTriple& t : camera.triples()) hr = FirstFailure(hr, WriteRegister(this, t.reg, t.value));
  // The line length and the transfer size follow the new window.
  return FirstFailure(hr, SetSpeed(m_speed, true));
}

// The transfer rows' results are not looked at; of the line length and the closing 0x1D00
// the first failure is answered.
HRESULT CCooledC23::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const HwList transfer = TransferRows3840C23(window_width(), window_height(), PlbIsHighDepth());
  for (const HwTriple& t : transfer.triples()) (void)WriteRegister(this, t.reg, t.value);
  const uint32_t line = cooled_b::LineLength3840(level, Mode(), PlbIsHighDepth(), Usb3());
  StoreLineLength(line);
  const HRESULT hr = WriteRegister(this, 0x8000, uint16_t(line));
  return FirstFailure(hr, WriteRegister(this, 0x1D00, 3000));
}

// The depth while the sensor side is held; nothing is reported.
void CCooledC23::SetHighBitDepth(bool deep) {
  cooled_b::LegacyHeldDepth3840(*this, deep);
}

HRESULT CCooledC23::SetExpoTimeInternal(uint32_t time) {
  const uint32_t line = line_length();
  const cooled_b::Exposure3840 x = cooled_b::ExposureOf3840(time, line, window_height(), Mode());
  // The sensor's held shutter first; its failure ends the exposure.
  const HRESULT hr = SonyPairs3840(this, cooled_a::HostPairsOf(x.sensor));
  if (FAILED(hr)) return hr;
  return SendPairs(ExposureRows3840C23(x, line));
}

HRESULT CCooledC23::SetExpoGainInternal(uint16_t gain) {
  const uint16_t code = GainCodeOf(kThirdDbGain, gain);
  const uint16_t pairs[] = {0x3001, 1, 0x3084, uint16_t(code & 0xFF), 0x3085, uint16_t((code >> 8) & 0x07), 0x3001, 0};
  return SonyPairs3840(this, pairs);
}

HRESULT CCooledC23::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t line = line_length();
  return SendPairs(SequencerRows3840C23(step, cooled_b::ExposureOf3840(time, line, window_height(), Mode()), line));
}

HRESULT CCooledC23::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendPairs(HwList().Fpga(0xEC52, step).Fpga(0xEC53, GainCodeOf(kThirdDbGain, gain)));
}

HRESULT CCooledC23::SetConversionGain(int32_t gain) {
  return onboard_isp::SetConversionGainTb20(*this, gain != 0 ? 1 : 0);
}

HRESULT CCooledC23::SetBlackLevel(int32_t level) { return WriteBlackLevel3840(*this, level); }

HRESULT CCooledC23::SetRealtime(uint8_t mode) {
  m_realtime = mode;
  return WriteRegister(this, 0xB600, mode);
}

int32_t CCooledC23::GetTecVoltage() { return ReadRegisterPrimed(Port(), 0x7300, m_cooler_mode); }

RoiRect CCooledC23::AlignRoi(const RoiRect& rect) { return cooled_b::AlignRoi3840(rect, Mode()); }

// All zero, or a region outside the readout: the full frame. The full readout is
// mirrored, its x counted from the right.
void CCooledC23::WriteRoiRegisters(const RoiRect& rect) {
  const bool full = Mode() == 0;
  const RoiRect r = RegionOrFrame(rect, full ? kWidth3840 : kWidth3840 / 2, full ? kHeight3840 : kHeight3840 / 2);
  const uint32_t x = full ? kWidth3840 - uint32_t(r.right) : uint32_t(r.left);
  (void)SetWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), x, uint32_t(r.top));
}

HRESULT CCooledC23::StartSensor() {
  const HRESULT hr = ArmOrRun(kTrigger);
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

void CCooledC23::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerMode(kTrigger); }

HRESULT CCooledC23::SoftwareTrigger(uint16_t count) { return TriggerFrames(kTrigger, count); }

// ---- The fourth generation ------------------------------------------------------------------

CCooledC24::CCooledC24(const Sensor3840Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : GroupCModel(row.frame, kClock3840C24, {240, kWidth3840, kHeight3840, 2250, 240}, model, config, path) {}

CCooledC24::~CCooledC24() = default;

HRESULT CCooledC24::InitSensor() {
  HwList head;
  head.Wait(10).Fpga(0x0400, 0).Fpga(kStreamGate, 0).Fpga(0x0200, PlbIsHighDepth() ? 1 : 0).Wait(10);
  HRESULT hr = SendPairs(head);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteSonyI2C(this, 0x3000, 0x01))) return hr;  // standby
  if (FAILED(hr = Send(ListOf3840(group2::kCm2807PreTable)))) return hr;
  WriteModeTable();
  if (FAILED(hr = Send(ListOf3840(group2::kCm2807MainTable)))) return hr;
  if (FAILED(hr = Send(HwList().Sensor(0x3020, 1).Sensor(0x30DC, 0x0F).Sensor(0x30DD, 0).Sensor(0x3000, 0))))
    return hr;
  win::SleepMs(20);
  if (FAILED(hr = WriteSonyI2C(this, 0x3002, 0x01))) return hr;
  if (FAILED(hr = WriteRegister(this, kStreamGate, 0xFFFF))) return hr;
  if (FAILED(hr = WriteRegister(this, 0xEE00, 1))) return hr;
  return InitIsp(4, 2);
}

HRESULT CCooledC24::ResolutionRoutine() {
  WriteModeTable();
  return S_OK;
}

void CCooledC24::WriteModeTable() {
  const uint8_t mode = Mode();
  if (mode > 1) return;
  (void)Send(ModeTable3840C24(mode));
  (void)SetSensorWindow1(mode == 0 ? kWidth3840 : kWidth3840 / 2, mode == 0 ? kHeight3840 : kHeight3840 / 2, 0, 0);
}

HRESULT CCooledC24::SetSensorWindow1(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  StoreWindow(w, h);
  const HRESULT hr = Send(group3::Cm2901WindowList(Mode(), w, h, x, y));
  return FirstFailure(hr, ConfigDdrFrames(w, h));
}

HRESULT CCooledC24::ConfigDdrFrames(uint32_t w, uint32_t h) {
  return WriteRing(group3::Cm2901Ring(w, h, PlbIsHighDepth(), m_realtime != 0));
}

// Every write is made and the gain follows the new line length; the first failure is
// answered (the pipeline keeps the percentage for the next start).
HRESULT CCooledC24::SetBandwidth(uint8_t percent, bool apply) {
  const uint8_t mode = Mode();
  const HRESULT hr = ApplyLineLength(percent, apply, group2::Cm2807MinFrame(mode, window_height()),
                                     group2::Cm2807BaseLine(Usb3(), mode, PlbIsHighDepth()));
  return FirstFailure(hr, CallExpoProcGain());
}

uint32_t CCooledC24::GetMaxFrameRate() { return MaxPreciseOf(kPreciseTicks3840C24, min_frame(), line_length()); }

uint32_t CCooledC24::GetMinFrameRate() { return MinPreciseOf(kPreciseTicks3840C24, min_line(), 0xFFFFFFFE); }

// The depth while the stream is held; nothing is reported.
void CCooledC24::SetHighBitDepth(bool deep) {
  group2::HeldDepthBody(*this, deep);
}

HRESULT CCooledC24::SetExpoTimeInternal(uint32_t time) {
  const group2::Cm2807Timing in = Snapshot();
  const ExposureResult r = Exposure3840C24(in, time);
  OSTREL_TRACE_VERBOSE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", r.rate_frame,
                       in.precise, in.line_length);
  return Send(r.list);
}

HRESULT CCooledC24::SetExpoGainInternal(uint16_t gain) { return Send(group2::Cm2807GainList(gain, PlbGetCG())); }

HRESULT CCooledC24::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendPairs(group2::Cm2807SequencerEntry(Snapshot(), step, time).list);
}

HRESULT CCooledC24::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendPairs(HwList().Fpga(0xEC52, step).Fpga(0xEC43, GainCodeOf(ThirdDbGainAt(PlbGetCG() != 0), gain)));
}

// The conversion gain, then the gain again with its new factor; the first failure is
// answered.
HRESULT CCooledC24::SetConversionGain(int32_t gain) {
  const HRESULT hr = WriteSonyI2C(this, 0x3030, gain != 0 ? 1 : 0);
  return FirstFailure(hr, CallExpoProcGain());
}

HRESULT CCooledC24::SetBlackLevel(int32_t level) { return WriteBlackLevel3840(*this, level); }

// This cooler stage settles for 40 ms before its target is written.
HRESULT CCooledC24::SetTECTarget(int16_t target) {
  win::SleepMs(20);
  return GroupCModel::SetTECTarget(target);
}

RoiRect CCooledC24::AlignRoi(const RoiRect& rect) { return group2::Cm2807AlignRoi(rect, Mode()); }

// All zero is the full frame; the full readout is mirrored, its x counted from the right.
void CCooledC24::WriteRoiRegisters(const RoiRect& rect) {
  const group2::WindowRequest w = group2::RoiWindow(rect, Mode());
  (void)SetSensorWindow1(w.w, w.h, w.x, w.y);
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CCooledC24::StartSensor() {
  HRESULT hr = ArmOrRun(kTrigger);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = CallExpoProcBoth())) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

void CCooledC24::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerMode(kTrigger); }

HRESULT CCooledC24::SoftwareTrigger(uint16_t count) { return TriggerFrames(kTrigger, count); }

}  // namespace ostrel::models::cooled_c
