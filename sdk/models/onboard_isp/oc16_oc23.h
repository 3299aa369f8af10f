// The colour cameras with on-camera processing whose sensors take 16-bit addresses with
// 8-bit values: Oc16 (chip id 0x585C, 3840 x 2160) and Oc23 (chip id 0x676C, 3536 x
// 3536), each with a full readout (index 0) and a half-size one (index 1). Sensor
// registers go as pair lists (request 0x26), camera registers one by one. The line
// length (HMAX) comes from a table by level, link, index and depth; the frame length
// (VMAX) and shutter row (SHR) from the exposure, with HMAX doubled for very long
// exposures so the line count fits the sensor's 20 bits.
//
// CPairSensor runs these two and the bulk-written Oc17 / Oc18 (oc17_oc18.h) over their
// rows: the same sensor registers, hold bracket, camera window and resolutions, sent by
// the writer the row names, with the row's power-up steps and line-length law.
// PairSensorModel is that shared part, for COc22 (oc22.h) too, whose exposure, gain,
// speed and window differ.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// members the exposure reads (line length, window) are relaxed atomics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "base/sensor/sensor_service.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/onboard_isp.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::onboard_isp {

// ---- Arithmetic -------------------------------------------------------------------------

// The exposure law of a member: lines = trunc(t x 74.25 / L + 0.5) (0 past 32 bits and
// for L 0), raised to `min_lines`; halved while above `halve_above`, HMAX doubled each
// time; the shutter counted back from F while lines < F - margin, else F = lines +
// margin with the shutter at `long_shutter`.
struct ExposureRule {
  uint32_t min_lines = 2;
  uint32_t halve_above = 0xFFFF6;
  uint32_t binned_frame = 2250;  // F at index 1
  uint32_t frame_add = 90;       // F = window height + this at index 0
  uint32_t margin = 8;
  uint32_t long_shutter = 8;
};

struct SensorTiming {
  uint32_t lines = 0;
  uint32_t frame = 0;    // VMAX
  uint32_t shutter = 0;  // SHR
  uint32_t hmax = 0;     // the line length written with them
  friend bool operator==(const SensorTiming&, const SensorTiming&) = default;
};

inline constexpr double kSensorClock = 74.25;  // sensor clocks per microsecond

SensorTiming ExposureOf(const ExposureRule& rule, uint32_t time_us, uint32_t line_length, uint8_t index,
                        uint32_t window_height);

// The ten pairs: hold, SHR at 0x3050-0x3052 (4 bits in the last), VMAX at 0x3028-0x302A
// (4 bits in the last), HMAX at 0x302C / 0x302D, release.
HwList ExposureList(const SensorTiming& timing);

// The gain code trunc(200 / 3 x log10(factor x g / 100)) (the frame's gain floor) at
// `low_reg` (bits 0-7) and the next register (bits 8-10), inside the hold; the factor
// is 1.67 with the high conversion gain.
HwList GainList(uint32_t gain_percent, bool high_cg, uint16_t low_reg);

// HMAX at 0x302C / 0x302D inside the hold.
HwList LineLengthList(uint32_t line_length);

// A speed level's line lengths: USB 3 at index 0 (8 bits, deep), USB 3 at index 1 (8
// bits, deep), USB 2 at index 0 and 1 (doubled when deep).
struct SpeedLevel {
  uint16_t usb3_full[2];
  uint16_t usb3_half[2];
  uint16_t usb2_full;
  uint16_t usb2_half;
};

// The line length of `level` from a member's table; a level past the table is 500
// (doubled when deep on USB 2). A doubled USB 2 value past 16 bits is held at 0xFFFF,
// the longest line the register takes.
uint32_t LineLengthOf(std::span<const SpeedLevel> table, uint16_t level, bool usb3, uint8_t index, bool deep);

// The sensor's window at index 0: x, width + 48, y and height + 48, each low byte and
// 5 high bits (0x303C-0x3047).
HwList SensorWindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The camera's window: width / 4, height, then at index 0 the member's column and 34,
// at index 1 (x + 4) / 4 and y + 18.
HwList CameraWindowList(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint16_t column);

// The black level: divided by 4 in high depth, else times 4 (16 bits), at 0x30DC (low
// byte) and 0x30DD (2 bits).
std::array<uint16_t, 2> BlackLevelBytes(int32_t level, bool deep);

// A start table of `N` pairs whose leading rows (`lead`) and closing rows (`tail`) are
// the camera's. The rows between are placeholder trim writes into the analogue-setting
// banks 0x31xx-0x33xx and 0x36xx-0x37xx, three addresses apart, clear of every register
// the drivers use (run control, hold, timing, gain, window, black level, conversion
// gain and the mode tables' registers); the simulator takes any value. Replace them with
// the sensor maker's settings when a real camera is at hand.
template <size_t N>
constexpr std::array<uint16_t, 2 * N> StartTable(std::span<const uint16_t> lead, std::span<const uint16_t> tail) {
  std::array<uint16_t, 2 * N> t{};
  size_t w = 0;
  for (uint16_t v : lead) t[w++] = v;
  constexpr uint16_t kBanks[] = {0x3100, 0x3200, 0x3300, 0x3600, 0x3700};
  for (size_t i = 0; w < 2 * N - tail.size(); ++i) {
    t[w++] = uint16_t(kBanks[(i / 85) % 5] + (i % 85) * 3);
    t[w++] = uint16_t((i * 37 + 11) & 0xFF);
  }
  for (uint16_t v : tail) t[w++] = v;
  return t;
}

// ---- The shared driver --------------------------------------------------------------------

// How a member sends its register groups.
enum class PairWriter : uint8_t {
  kList,  // sensor pairs by request 0x26, camera registers one by one
  kBulk,  // sensor pairs as one request 0xDB, camera pairs as one request 0xDA
};

// What a member of the two classes is beside its frame row: its processor row, writer,
// sensor laws, tables and own operations.
struct PairSensorRow {
  ProcessorRow isp{};
  PairWriter writer = PairWriter::kList;
  uint32_t sensor_width = 3840;    // index 0's columns count from this side
  uint32_t initial_height = 2160;  // the window height before the first window write
  uint16_t window_column = 11;     // 0xA600 at index 0
  ExposureRule exposure{};
  uint16_t gain_register = 0x306C;
  bool gain_follows_cg = false;    // the high conversion gain multiplies the gain by 1.67
  bool cg_regains = true;          // SetConversionGain re-applies the gain
  bool sensor_controls = true;     // SetBlackLevel and GetTemperature (else the base's answers)
  RoiGrid grid_full{};
  RoiGrid grid_half{};
  std::span<const uint16_t> start_table{};
  std::span<const uint16_t> mode_full{};  // M0
  std::span<const uint16_t> mode_half{};  // M1
  std::span<const Step> power_up{};
};

// Bodies and sources the members' step lists call.
namespace pair_body {
inline constexpr uint16_t kStartTable = 1;
inline constexpr uint16_t kReadoutMode = 2;
inline constexpr uint16_t kIspSetup = 3;
inline constexpr uint16_t kSensorMode0 = 4;
inline constexpr uint16_t kOwn = 16;  // the class's own bodies from here
}  // namespace pair_body

// A sensor write of a step list (request 0x26) and what its failure does.
constexpr Step SensorStep(uint16_t reg, uint16_t value, OnFail fail) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .fail = fail};
}
// 0x0200 = 1 in high depth, result not looked at.
inline constexpr Step kDepthStep{.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth,
                                 .fail = OnFail::kIgnore};

// The stop: 0x3002 = 1, 0x3000 = 1, 20 ms; a failed write ends it quietly.
inline constexpr Step kSensorStop[] = {SensorStep(0x3002, 1, OnFail::kEnd), SensorStep(0x3000, 1, OnFail::kEnd),
                                       step::Wait(20)};
// The still switch after the index is stored: stop, the new readout mode, start again.
inline constexpr Step kSensorStill[] = {SensorStep(0x3002, 1, OnFail::kEnd), SensorStep(0x3000, 1, OnFail::kEnd),
                                        step::Wait(20),
                                        step::Body(pair_body::kReadoutMode, OnFail::kIgnore),
                                        step::Wait(25),
                                        SensorStep(0x3000, 0, OnFail::kEnd),
                                        step::Wait(20),
                                        SensorStep(0x3002, 0, OnFail::kEnd)};

template <class D>
class PairSensorModel : public uncooled_a::UncooledModel<D>, public StepHooks {
  using Base = uncooled_a::UncooledModel<D>;

 public:
  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override {
    return SendSensor(ExposureList(ExposureOf(m_row.exposure, time, line_length(), index(), window_height())));
  }
  HRESULT SetExpoGainInternal(uint16_t gain) override {
    const bool high = m_row.gain_follows_cg && this->PlbGetCG() != 0;
    return SendSensor(GainList(gain, high, m_row.gain_register));
  }
  HRESULT StartSensor() override { return S_OK; }
  void SetHighBitDepth(bool deep) override {
    (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
    (void)this->SetSpeed(this->m_speed, true);
  }
  RoiRect AlignRoi(const RoiRect& rect) override {
    const OstrelResolution& r = IndexSize();
    return AlignRegion(rect, index() == 0 ? m_row.grid_full : m_row.grid_half, int32_t(r.width), int32_t(r.height));
  }
  // All zero (or a region off the index's frame): the whole frame. At index 0 the
  // sensor's columns count from the right.
  void WriteRoiRegisters(const RoiRect& rect) override {
    const OstrelResolution& full = IndexSize();
    const RoiRect r = RegionOrFrame(rect, full.width, full.height);
    const uint32_t x = index() == 0 ? m_row.sensor_width - uint32_t(r.right) : uint32_t(r.left);
    (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), x, uint32_t(r.top));
  }
  HRESULT SetConversionGain(int32_t gain) override {
    const HRESULT hr = WriteSonyI2C(this, 0x3030, gain != 0 ? 1 : 0);
    return m_row.cg_regains ? this->CallExpoProcGain() : hr;
  }
  HRESULT SetBlackLevel(int32_t level) override {
    if (!m_row.sensor_controls) return Base::SetBlackLevel(level);
    const std::array<uint16_t, 2> b = BlackLevelBytes(level, this->PlbIsHighDepth());
    (void)WriteSonyI2C(this, 0x30DC, b[0]);
    return WriteSonyI2C(this, 0x30DD, b[1]);
  }
  // A reading at or below -273 degrees is the thermometer's failure value.
  HRESULT GetTemperature(int16_t* temperature) override {
    if (!m_row.sensor_controls) return Base::GetTemperature(temperature);
    if (temperature == nullptr) return E_POINTER;
    const float t = this->ReadBoardTemperature();
    if (t <= -2730.0f) return E_FAIL;
    *temperature = int16_t(t * 10.0f);
    return S_OK;
  }

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor() { return RunSteps(*this, *this, m_row.power_up); }
  void ShutdownCamera() { (void)RunSteps(*this, *this, kSensorStop); }
  // The processor's codes stay as the start set them.
  HRESULT SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
    this->m_resolution = resolution;
    this->m_resolution_link = resolution;
    return RunSteps(*this, *this, kSensorStill);
  }

  // The index's mode select and table (stopping quietly at a failed write), then its
  // whole window; nothing answered.
  HRESULT WriteReadoutMode() {
    const bool full = index() == 0;
    (void)WriteRegister(this, 0x2000, full ? 0 : 1);
    (void)SendSensorWords(full ? m_row.mode_full : m_row.mode_half);
    const OstrelResolution& r = IndexSize();
    (void)WriteWindow(r.width, r.height, 0, 0);
    return S_OK;
  }
  // The window kept, the sensor's (index 0) and the camera's, then the speed again with
  // force, whose result is answered; the window writes' own results are not looked at.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
    w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
    KeepWindow(w, h);
    if (index() == 0) (void)SendSensor(SensorWindowList(w, h, x, y));
    (void)SendCamera(CameraWindowList(index(), w, h, x, y, m_row.window_column));
    return this->SetSpeed(this->m_speed, true);
  }

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override { return src == step_src::kDepth && this->PlbIsHighDepth() ? 1 : 0; }
  HRESULT Body(const Step& step) override {
    switch (step.id) {
      case pair_body::kStartTable: return SendSensorWords(m_row.start_table);
      case pair_body::kReadoutMode: return WriteReadoutMode();
      case pair_body::kSensorMode0: return SetSensorMode(this, 0, 0);
      case pair_body::kIspSetup: {
        const uint16_t version = this->version();
        return IspSetupStandard(this->Port(), IspEnableDecision(Cam::m_config),
                                CodesOf(m_row.isp, version, index()), VersionInRange(m_row.isp, version));
      }
      default: return Self().OwnBody(step);
    }
  }

  const PairSensorRow& row() const { return m_row; }
  uint8_t index() const { return uint8_t(this->m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 protected:
  PairSensorModel(const FrameRow& frame, const PairSensorRow& row, const ModelRecord* model, Implcfg* config,
                  const std::string& path)
      : Base(frame, model, config, path), m_row(row), m_window_h(row.initial_height) {}

  // The current index's entry of the resolution table (an index past its end reads
  // index 0's).
  const OstrelResolution& IndexSize() const {
    const auto& res = Cam::m_model->info.res;
    return res[index() < std::size(res) ? index() : 0];
  }
  // A list's rows by the member's writer: the pair list answers its first failure, the
  // bulk request its own result.
  HRESULT SendSensor(const HwList& list) { return SendSensorWords(cooled_a::HostPairsOf(list)); }
  HRESULT SendSensorWords(std::span<const uint16_t> pairs) {
    if (pairs.empty()) return S_OK;
    if (m_row.writer == PairWriter::kBulk) return bWriteSonyI2CBulk(this->Port(), uint32_t(pairs.size() * 2), pairs.data());
    return WriteSonyI2CList(this, pairs.data(), uint32_t(pairs.size()));
  }
  // Camera rows: one bulk pair request, or every row written whatever the one before
  // answered (the last write's result).
  HRESULT SendCamera(const HwList& list) {
    if (m_row.writer == PairWriter::kBulk) return this->SendBulkPairs(list);
    HRESULT hr = S_OK;
    for (const HwTriple& t : list.triples()) hr = WriteRegister(this, t.reg, t.value);
    return hr;
  }
  // The speed's HMAX kept and sent in the hold.
  HRESULT KeepLineLength(uint32_t hmax) {
    m_line_length.store(hmax, std::memory_order_relaxed);
    return SendSensor(LineLengthList(hmax));
  }
  void StoreLineLength(uint32_t hmax) { m_line_length.store(hmax, std::memory_order_relaxed); }
  // The size of the window last written, which the speed and the exposure read.
  void KeepWindow(uint32_t w, uint32_t h) {
    m_window_w.store(w, std::memory_order_relaxed);
    m_window_h.store(h, std::memory_order_relaxed);
  }

  const PairSensorRow& m_row;

 private:
  D& Self() { return static_cast<D&>(*this); }

  std::atomic<uint32_t> m_line_length{1000};
  std::atomic<uint32_t> m_window_w{3840};
  std::atomic<uint32_t> m_window_h;
};

// ---- The members on register lists and bulk requests: Oc16, Oc23, Oc17, Oc18 ---------

// How a member's line length (HMAX) follows the speed level.
enum class LineLaw : uint8_t {
  kTable,  // a value by level, link, index and depth (LineLengthOf over `speeds`)
  kRate,   // the window width over a rate value (RateLineLength over `rates`)
};

// A rate value R (8 bits, deep) and the shortest line length L of one column.
struct RateCell {
  uint16_t rate[2];
  uint16_t min;
};
// A speed level's cells: USB 3 at index 0 and 1, USB 2 at index 0 and 1.
struct RateLevel {
  RateCell usb3_full, usb3_half, usb2_full, usb2_half;
};

// HMAX = width x 742,500,000 / (R x 8,640,000 at index 0, R x 4,320,000 at index 1),
// truncated, at least L; a level past the table has R = L = 500. The divisor is taken in
// 64 bits (R = 500 at index 0 would wrap 32) and the quotient held at 0xFFFF.
uint32_t RateLineLength(std::span<const RateLevel> table, uint16_t level, bool usb3, uint8_t index, bool deep,
                        uint32_t window_width);

struct PairCameraRow {
  FrameRow frame{};
  PairSensorRow sensor{};
  LineLaw line_law = LineLaw::kTable;
  std::span<const SpeedLevel> speeds{};     // LineLaw::kTable
  std::span<const RateLevel> rates{};       // LineLaw::kRate
  bool speed_single_writes = false;         // the four speed pairs as single writes, the last answered
  std::span<const uint16_t> start_group{};  // body kBodyStartGroup: the group after the sample depth
  std::span<const Step> reset{};            // ResetSensor's steps; none: the base's answer
};

extern const PairCameraRow kOc16;
extern const PairCameraRow kOc23;

inline constexpr uint16_t kChipIdOc16 = 0x585C;
inline constexpr uint16_t kChipIdOc23 = 0x676C;

// The row's start group, for the power-up lists that name it.
inline constexpr uint16_t kBodyStartGroup = pair_body::kOwn;

class CPairSensor : public PairSensorModel<CPairSensor> {
 public:
  CPairSensor(const PairCameraRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPairSensor() override;

  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT ResetSensor() override;
  HRESULT OwnBody(const Step& step);

  const PairCameraRow& oc_row() const { return m_oc_row; }

 private:
  const PairCameraRow& m_oc_row;
};

}  // namespace ostrel::models::onboard_isp
