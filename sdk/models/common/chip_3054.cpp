#include "models/common/chip_3054.h"

#include <array>
#include <cmath>
#include <iterator>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/common/chip_3037.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {

namespace {

// Ua05's build of the sensor takes the clock word 0x20.
constexpr StartTable3054 kStart1Ua05 = MakeStartTable3054({.clock = 0x20});
constexpr uint16_t kStart2Ua04[] = {0x3044, 0xE1, 0x3054, 0x67, 0x300A, 0x10, 0x300B, 0x00};
constexpr uint16_t kStart2Ua05[] = {0x3044, 0xE0, 0x3054, 0x67, 0x300A, 0x10, 0x300B, 0x00};

bool FromVersion0500(uint16_t version) { return version >= 0x0500; }

constexpr uint16_t kFrames3054 = 0x0A00;  // 0 stops, 0xFFFF runs

// Bodies of the step lists.
constexpr uint16_t kBodyChipId = 1;       // the identification poll
constexpr uint16_t kBodyStart1 = 2;       // the first start list
constexpr uint16_t kBodyStart2 = 3;       // the second
constexpr uint16_t kBodyReadout = 4;      // the mode words, window and speed
constexpr uint16_t kBodyExposure200 = 5;  // the exposure for 200 us
constexpr uint16_t kBodySensor = 6;       // the step's sensor pair
constexpr uint8_t kSrcIdentified = 1;     // 1 once the start found the sensor
constexpr uint8_t kSrcStandbyHold = 2;    // the row's standby hold around the start

// A sensor pair over the sensor's bus or the bridge, by the row.
constexpr Step Sensor3054(uint16_t reg, uint16_t value) {
  return {.kind = StepKind::kBody, .reg = reg, .value = value, .fail = OnFail::kIgnore, .id = kBodySensor};
}
constexpr Step Depth3054() {
  return {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore};
}

// The identification and the two start lists end the start at their failure (the
// second only where the row checks it); the mode, window and exposure writes are not
// checked; the last stream write is the answer.
constexpr Step kStart3054[] = {step::When(kSrcStandbyHold, Cond::kNonZero, 0, 1),
                               Sensor3054(0x3003, 1),
                               step::Body(kBodyChipId, OnFail::kReturn),
                               Sensor3054(0x3003, 1),
                               step::Wait(20),
                               step::Body(kBodyStart1, OnFail::kReturn),
                               Depth3054(),
                               step::Body(kBodyStart2, OnFail::kReturn),
                               step::Body(kBodyReadout, OnFail::kIgnore),
                               step::Wait(30),
                               Sensor3054(0x3000, 0),
                               step::Wait(30),
                               step::When(kSrcStandbyHold, Cond::kNonZero, 0, 1),
                               Sensor3054(0x3003, 0),
                               step::Body(kBodyExposure200, OnFail::kIgnore),
                               step::Write(kFrames3054, 0, OnFail::kIgnore),
                               step::Write(kFrames3054, 0xFFFF, OnFail::kIgnore),
                               step::Wait(300),
                               step::Write(kFrames3054, 0, OnFail::kIgnore),
                               step::Write(kFrames3054, 0, OnFail::kIgnore),
                               step::Wait(30),
                               step::Write(kFrames3054, 0, OnFail::kIgnore),
                               step::Write(kFrames3054, 0xFFFF, OnFail::kKeep)};

// A sensor that never identified itself is not written (a failed start's stop).
constexpr Step kStop3054[] = {step::Write(kFrames3054, 0, OnFail::kIgnore), step::Write(kFrames3054, 0, OnFail::kIgnore),
                              step::When(kSrcIdentified, Cond::kNonZero, 0, 2), Sensor3054(0x3003, 1), step::Wait(20)};

// 12 bytes after the pixels from version 0x0500 to 0x0FFF, 4 below and from 0x1000;
// never decoded.
constexpr VersionedTrailer kTrailer3054[] = {{0, kTrailerPlus4[0].form},
                                             {0x0500, {.length = 12, .decodes = false, .stored = false, .preset = true}},
                                             {0x1000, kTrailerPlus4[0].form}};

// No identification at open: the USB open, then the version word, whose read is answered.
constexpr OpenTailStep kVersionWord3054[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm kOpenUsb3054{.source = ChipSource::kNone, .tail = kVersionWord3054};

}  // namespace

// Ua04: 24.61 MHz, 6.1525 binned at index 1; line lengths from the window width; the
// bin/skip choice.
Row3054 Ua04Columns3054(const FrameRow& frame) {
  Row3054 row = kUa04;
  row.frame = frame;
  return row;
}

constinit const Row3054 kUa04{.frame = UncooledFrameRow("Ua04", 0x110D, 0x110E, kSensor3054.chip_id, &kOpenUsb3054, kTrailer3054),
                    .clock_full = 24.61,
                    .clock_part = 6.1525,
                    .clock_part_skip = 24.61,
                    .lines = {.usb3_full_add = {496, 220, 88},
                              .usb3_part = {{360, 270, 180}, {720, 540, 360}},
                              .usb2_full_factor = {1.21, 0.69, 0.46},
                              .usb2_part = {{432, 270, 216}, {864, 540, 432}}},
                    .readout = {{0x01, 0x00, 0x40, 0x11}, {0x00, 0x22, 0x00, 0x11}, {0x01, 0x33, 0x00, 0x10}},
                    .bin_skip = true,
                    .mode_write_each = true,
                    .start2 = kStart2Ua04};
// Ua05: 59.05 MHz, 29.525 at index 1; fixed USB 2 line lengths; two read-out modes.
constinit const Row3054 kUa05{.frame = UncooledFrameRow("Ua05", 0x11F8, 0x11F9, kSensor3054.chip_id, &kOpenUsb3054, kTrailer3054),
                    .clock_full = 59.05,
                    .clock_part = 29.525,
                    .clock_part_skip = 29.525,
                    .lines = {.usb3_full_add = {656, 332, 174},
                              .usb3_part = {{448, 296, 224}, {448, 296, 224}},
                              .usb2_full = {4200, 3152, 2100},
                              .usb2_part = {{1920, 1440, 960}, {1920, 1440, 960}},
                              .usb2_deep_doubles_all = true},
                    .readout = {{0x00, 0x00, 0x40, 0x10}, {0x00, 0x33, 0x00, 0x10}, {0x00, 0x33, 0x00, 0x10}},
                    .readout_indexes = 2,
                    .start2 = kStart2Ua05,
                    .sensor = {.start = kStart1Ua05.pairs()}};

ShutterTiming CountBackFromLastLine(uint32_t lines, uint32_t min_frame, uint32_t last_short, uint32_t long_shutter,
                                    uint32_t long_extra, uint32_t cap) {
  ShutterTiming out;
  out.lines = lines == 0 ? 1 : lines;
  // A V0 of 0 leaves no count-back range: every exposure is a long one.
  if (min_frame != 0 && out.lines <= last_short && out.lines < min_frame) {
    out.frame = min_frame;
    out.shutter = min_frame - out.lines - 1;
  } else {
    const uint64_t v = uint64_t(out.lines) + long_extra;
    out.frame = v > cap ? cap : uint32_t(v);
    out.shutter = long_shutter;
  }
  return out;
}

double ExposureClock3054(const Row3054& row, uint8_t index, bool skip) {
  if (index != 1) return row.clock_full;
  return skip ? row.clock_part_skip : row.clock_part;
}

ShutterTiming Exposure3054(const Row3054& row, uint32_t time_us, uint32_t line_length, uint8_t index, bool skip,
                           uint32_t height) {
  // The rounded line count alone: a V0 of 0 counts nothing back.
  const uint32_t lines =
      ShutterCountBackRounded(time_us, ExposureClock3054(row, index, skip), line_length, 0, 0).lines;
  return CountBack3054(row.sensor, lines, FrameBase3054(row.sensor, index, height));
}

ShutterTiming CountBack3054(const SensorRow3054& sensor, uint32_t lines, uint32_t v0) {
  return CountBackFromLastLine(lines, v0, v0 - sensor.short_lines, sensor.long_margin, sensor.long_margin,
                               0xFFFFFFFFu);
}

uint32_t LineLength3054(const Row3054& row, uint16_t level, bool usb3, uint8_t index, bool skip, bool deep,
                        uint32_t width) {
  const LineTable3054& t = row.lines;
  const uint32_t hd = deep ? 2 : 1;
  // Doubled here per value unless the whole USB 2 answer is doubled below.
  const uint32_t each = t.usb2_deep_doubles_all ? 1 : hd;
  const uint32_t quarter = (width & 0xFFFF) / 4;
  uint32_t l = 408;
  if (level <= 2) {
    if (usb3) {
      l = index == 0 ? quarter + t.usb3_full_add[level] : t.usb3_part[skip][level];
    } else if (index == 0) {
      l = t.usb2_full_factor[level] != 0
              ? uint32_t(double(width & 0xFFFF) * t.usb2_full_factor[level] + 372.0) * each
              : t.usb2_full[level] * each;
    } else {
      l = skip ? t.usb2_part[1][level] * each : t.usb2_part[0][level];
    }
    l &= 0xFFFF;
  }
  if (t.usb2_deep_doubles_all && !usb3) l *= hd;
  if (index == 0 && l < 360) l = 360;
  return l & ~3u;
}

HwList CameraWindow3054(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  HwList l;
  l.Fpga(0xA200, w / 4).Fpga(0xA400, h);
  if (index == 0) return l.Fpga(0xA600, 2).Fpga(0xA800, 22);
  return l.Fpga(0xA600, x / 4 + 2).Fpga(0xA800, y + 12);
}

HwList ReadoutSensorList3054(const Row3054& row, uint8_t index, bool skip) {
  HwList l;
  if (index >= row.readout_indexes) return l;
  const uint8_t* w = row.readout[index == 0 ? 0 : (skip ? 2 : 1)];
  return l.Fpga(0x3005, w[0]).Fpga(0x3006, w[1]).Fpga(0x3007, w[2]).Fpga(0x3009, w[3]);
}

HwList ReadoutCameraList3054(const Row3054& row, uint8_t index, bool skip, uint16_t version) {
  HwList l;
  if (index >= row.readout_indexes) return l;
  const bool v500 = FromVersion0500(version);
  const bool mode = index != 0 && (v500 || !row.mode_from_version);
  l.Fpga(0x2000, mode ? 1 : 0).Fpga(0x4000, 0).Fpga(0x5000, 1000);
  if (row.bin_skip && index != 0 && v500) l.Fpga(0x5200, skip ? 1 : 0);
  return l;
}

HwList BridgedList3054(const Row3054& row, std::span<const uint16_t> pairs) {
  HwList l;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == 0xFFFF) l.Wait(pairs[i + 1]);
    else if (row.bridge != nullptr) l.Add(row.bridge(pairs[i], uint8_t(pairs[i + 1])));
  }
  return l;
}

RoiRect AlignRoi3054(const RoiRect& rect, uint8_t index) {
  return AlignRegion(rect, {.column_step = 4, .row_step = 2, .min_width = 320, .min_height = 120, .snap_only = index != 0},
                     int32_t(kSensor3054.width), int32_t(kSensor3054.height));
}

uint32_t TrailerLength3054(uint16_t version) { return version >= 0x0500 && version < 0x1000 ? 12 : 4; }

// ---- Shared bodies ----------------------------------------------------------------------

namespace {

// `read` (which leaves the value when it fails) at once and every 30 ms until it gives
// `want`; past 2000 ms the time-out line and 0x8007001F.
template <class Read>
HRESULT PollIdentity3054(Read read, uint16_t want, const char* tag, bool private_flag) {
  const uint64_t start = win::TickCount64();
  uint16_t v = 0;
  for (;;) {
    read(v);
    if (v == want || (private_flag && (PrivateFlag() & kFlagSlowDevice) != 0)) return S_OK;
    if (win::TickCount64() - start > 2000) {
      OSTREL_TRACE_ERROR("%s: chipid timeout, chipid = 0x%04hx", tag, v);
      return E_GEN_FAILURE;
    }
    win::SleepMs(30);
  }
}

}  // namespace

HRESULT PollSonyI2C(CUsb* usb, uint16_t reg, uint8_t want, const char* tag, bool private_flag) {
  const auto read = [usb, reg](uint16_t& v) {
    uint8_t b = uint8_t(v);
    (void)bReadSonyI2C(usb, reg, &b);
    v = b;
  };
  return PollIdentity3054(read, want, tag, private_flag);
}

HRESULT PollRegister3054(CUsb* usb, uint16_t reg, uint16_t want, const char* tag) {
  const auto read = [usb, reg](uint16_t& v) {
    uint16_t r = 0;
    if (SUCCEEDED(ReadRegister(usb, reg, &r))) v = r;
  };
  return PollIdentity3054(read, want, tag, false);
}

// ---- Driver -------------------------------------------------------------------------------

CUa3054::CUa3054(const Row3054& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa3054>(row.frame, model, config, path), m_row(row) {}

CUa3054::~CUa3054() = default;

std::span<const VersionedTrailer> CUa3054::Trailers() const { return m_row.frame.trailer; }

HRESULT CUa3054::ReadFpgaVersion(uint16_t* version) {
  if (m_row.version_each_call) return ReadVersionWordFeff(*this, version);
  return UncooledModel<CUa3054>::ReadFpgaVersion(version);
}

uint32_t CUa3054::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcIdentified: return m_identified ? 1 : 0;
    case kSrcStandbyHold: return m_row.standby_hold ? 1 : 0;
    default: return 0;
  }
}

HRESULT CUa3054::Body(const Step& step) {
  switch (step.id) {
    case kBodyChipId: {
      const HRESULT hr = m_row.identity_reg != 0
                             ? PollRegister3054(this, m_row.identity_reg, m_row.identity_value, "InitSensor")
                             : PollSonyI2C(this, m_row.sensor.chip_id_reg, uint8_t(m_row.sensor.chip_id), "InitSensor");
      m_identified = SUCCEEDED(hr);
      return hr;
    }
    case kBodyStart1: return SendSensorTable(m_row.sensor.start);
    case kBodyStart2: {
      const HRESULT hr = SendSensorTable(m_row.start2);
      return m_row.start2_checked ? hr : S_OK;
    }
    case kBodyReadout: WriteReadoutMode(); return S_OK;
    case kBodyExposure200: return SetExpoTimeInternal(200);
    case kBodySensor: {
      const uint16_t pair[] = {step.reg, step.value};
      return SendSensorTable(pair);
    }
    default: return E_NOTIMPL;
  }
}

void CUa3054::SendEach(const HwList& list) {
  for (const HwTriple& t : list.triples()) (void)WriteRegister(this, t.reg, t.value);
}

HRESULT CUa3054::SendSensorTable(std::span<const uint16_t> pairs) {
  if (m_row.bridge != nullptr) return SendPairs(BridgedList3054(m_row, pairs));
  if (pairs.empty()) return S_OK;
  return WriteSonyI2CList(this, pairs.data(), uint32_t(pairs.size()));
}

HRESULT CUa3054::SendSensor(const HwList& list) { return SendSensorTable(cooled_a::HostPairsOf(list)); }

HRESULT CUa3054::SendBridged(const HwList& sensor, const HwList& fpga) {
  return SendPairs(BridgedList3054(m_row, cooled_a::HostPairsOf(sensor)).Append(fpga.triples()));
}

HRESULT CUa3054::InitSensor() { return RunSteps(*this, *this, kStart3054); }

void CUa3054::ShutdownCamera() { (void)RunSteps(*this, *this, kStop3054); }

HRESULT CUa3054::StartSensor() { return S_OK; }

// ---- Mode, window, speed, depth -----------------------------------------------------------

void CUa3054::WriteReadoutMode() {
  const uint8_t r = index();
  const HwList sensor = ReadoutSensorList3054(m_row, r, skip());
  const HwList camera = ReadoutCameraList3054(m_row, r, skip(), m_version);
  if (m_row.bridge != nullptr) {
    (void)SendBridged(sensor, camera);
  } else {
    (void)SendSensorPairs(sensor);
    if (m_row.mode_write_each) SendEach(camera);
    else (void)SendPairs(camera);
  }
  const auto& res = Cam::m_model->info.res;
  const OstrelResolution& size = res[r < std::size(res) ? r : 0];
  (void)WriteWindow(size.width, size.height, 0, 0);
}

HRESULT CUa3054::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF;
  if (index() == 0) {
    const HwList sensor = SensorWindow3054(w, h, x, y, m_row.sensor);
    const HwList camera = CameraWindow3054(w, h, x, y, 0);
    if (m_row.bridge != nullptr) {
      (void)SendBridged(sensor, camera);
    } else {
      (void)SendSensorPairs(sensor);
      SendEach(camera);
    }
    m_window_w.store(w, std::memory_order_relaxed);
    m_window_h.store(h, std::memory_order_relaxed);
  } else {
    SendEach(CameraWindow3054(w, h, x, y, index()));
  }
  return SetSpeed(m_speed, true);
}

// L is stored before the write: the exposure that follows uses it even when the write fails.
HRESULT CUa3054::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength3054(m_row, level, Usb3(), index(), skip(), PlbIsHighDepth(), window_width());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

void CUa3054::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// The pipeline part has stored the new setting and calls this only away from index 0
// while started: the stream paused, the mode words at index 1, the skip register, the
// stream again.
HRESULT CUa3054::SetBinSkipMode(int32_t mode) {
  if (!m_row.bin_skip) return CSonyCmos::SetBinSkipMode(mode);
  (void)bLegacyInit(0);
  (void)WriteRegister(this, kFrames3054, 0);
  (void)WriteRegister(this, kFrames3054, 0);
  const bool m = skip();
  if (index() == 1) {
    (void)WriteSonyI2C(this, 0x3005, m ? 1 : 0);
    (void)WriteSonyI2C(this, 0x3006, m ? 0x33 : 0x22);
    (void)WriteSonyI2C(this, 0x3009, m ? 0x10 : 0x11);
    (void)SetSpeed(m_speed, true);
  }
  if (FromVersion0500(m_version)) (void)WriteRegister(this, 0x5200, m ? 1 : 0);
  (void)WriteRegister(this, kFrames3054, 0);
  (void)WriteRegister(this, kFrames3054, 0xFFFF);
  return bLegacyInit(3);
}

// ---- Exposure, gain, region ---------------------------------------------------------------

// A refused shutter list leaves the frame length as it was; over the bridge the shutter
// and the frame length are one list.
HRESULT CUa3054::SetExpoTimeInternal(uint32_t time) {
  const ShutterTiming t = Exposure3054(m_row, time, line_length(), index(), skip(), window_height());
  const HwList shutter = ShutterList3054(t.shutter, m_row.sensor);
  if (m_row.bridge != nullptr) {
    HwList frame;
    frame.Fpga(0x4000, t.frame >> 16).Fpga(0x5000, t.frame & 0xFFFF);
    return SendBridged(shutter, frame);
  }
  const HRESULT hr = SendSensorPairs(shutter);
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0x4000, uint16_t(t.frame >> 16));
  return WriteRegister(this, 0x5000, uint16_t(t.frame & 0xFFFF));
}

HRESULT CUa3054::SetExpoGainInternal(uint16_t gain) { return SendSensor(GainList3054(gain, m_row.sensor)); }

RoiRect CUa3054::AlignRoi(const RoiRect& rect) { return AlignRoi3054(rect, index()); }

// All zero, or a region outside the index's frame: the whole frame.
void CUa3054::WriteRoiRegisters(const RoiRect& rect) {
  const auto& res = Cam::m_model->info.res;
  const OstrelResolution& full = res[index() < std::size(res) ? index() : 0];
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

}  // namespace ostrel::models::uncooled_a
