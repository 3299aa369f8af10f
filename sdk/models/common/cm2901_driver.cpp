/*
 * Drives a sensor with a 3840 x 2160 mode and a half-size mode, from fixed register tables and
 * from lists computed per call. The arithmetic functions hold no driver state: they apply board
 * 21's rules and return lists, which the driver methods send. Start and still switch are step
 * lists run by RunSteps, whose body steps come back through Steps into the driver. The mode-table
 * body picks its table by m_resolution, so that must be stored before a list runs. Setting a
 * window also sets up the frame ring again, since the ring depends on the window size.
 */
#include "models/common/cm2901_driver.h"

#include <array>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "models/common/io_family_rows.h"
#include "models/common/cm2807_sensor_steps.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

constexpr uint32_t kFullWidth = 3840;
constexpr uint32_t kFullHeight = 2160;
// D21 of group 1 is the same sensor board: its exposure rule, window forms and ring.
constexpr int kSameBoard = 21;

constexpr HwTriple S(uint16_t reg, uint16_t value) {
  return {kTargetSensor34, reg, value};
}
constexpr HwTriple F2901(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}

// The mode tables: 19 sensor rows and the FPGA readout mode, one burst each.
constexpr HwTriple kModeFull[] = {
    S(0x3018, 0x14), S(0x301B, 0x00), S(0x3022, 0x02), S(0x3023, 0x01), S(0x3040, 0x03),
    S(0x30A4, 0xA0), S(0x30A6, 0x0F), S(0x30D5, 0x04), S(0x3930, 0x0C), S(0x3931, 0x01),
    S(0x3A4C, 0x39), S(0x3A4D, 0x01), S(0x3A4E, 0x14), S(0x3A50, 0x48), S(0x3A51, 0x01),
    S(0x3E10, 0x10), S(0x4231, 0x08), S(0x493C, 0x23), S(0x4940, 0x23), F2901(0x0400, 0)};
// Lists the same registers in the same order as kModeFull, even where the values are equal, so
// that either table fully replaces the other on a switch.
constexpr HwTriple kModeBinned[] = {
    S(0x3018, 0x10), S(0x301B, 0x01), S(0x3022, 0x00), S(0x3023, 0x01), S(0x3040, 0x03),
    S(0x30A4, 0xA0), S(0x30A6, 0x0F), S(0x30D5, 0x02), S(0x3930, 0x66), S(0x3931, 0x00),
    S(0x3A4C, 0x39), S(0x3A4D, 0x01), S(0x3A4E, 0x14), S(0x3A50, 0x48), S(0x3A51, 0x01),
    S(0x3E10, 0x10), S(0x4231, 0x18), S(0x493C, 0x23), S(0x4940, 0x23), F2901(0x0400, 1)};
static_assert(std::size(kModeFull) == 20 && std::size(kModeBinned) == 20);

using group2::Cm2807Sensor;

// 0x3000 returns to 0 last. The start list sets it to 1 before the tables and waits 20 ms after
// this pair.
constexpr ListTriple kLeaveStandby[] = {Cm2807Sensor(0x3020, 0x01), Cm2807Sensor(0x3000, 0x00)};

// The start-up table: the pair's 216 rows with 0x3A4E = 0x14 after their fourth row.
constexpr size_t kStartRows = 217;
// Source rows 0 to 3 keep their places, the extra row takes slot 4, and source row 4 onwards moves
// up by one. The source must have exactly 216 rows: fewer would leave zeroed rows at the end, and
// more would index past the array and fail to compile.
constexpr std::array<ListTriple, kStartRows> StartTable() {
  std::array<ListTriple, kStartRows> t{};
  size_t i = 0;
  for (size_t k = 0; k < group2::kCm2807MainRows; ++k) {
    if (k == 4) t[i++] = Cm2807Sensor(0x3A4E, 0x14);
    t[i++] = group2::kCm2807MainTable[k];
  }
  return t;
}
constexpr auto kStartTable = StartTable();
// Pins the inserted row and the one after it, so a change in the shared table's first rows stops
// the build instead of moving the insertion.
static_assert(kStartTable[4].reg == 0x3A4E && kStartTable[5].reg == 0x3A52);

constexpr OpenTailStep kOpenTail2901[] = {{.op = OpenTailOp::kRevisionByte},
                                      {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpen2901{.chip_reg = 0xFF00, .tail = kOpenTail2901};
constexpr VersionedTrailer kFooter2901[] = {{0,
                                         {.length = 68,
                                          .from = FieldFrom::kTrailerStart,
                                          .counter_at = 48,
                                          .stamp_at = 56,
                                          .divisor = 100.0}}};
constexpr UsbConstants kUsb2901 = UsbConstantsOf(SensorBase::kSonyCmos);

}  // namespace

// kOwnForm leaves stop and still switch to StopCamera and SwitchStill below. io_clock is also the
// tick factor in Cm2901Exposure, so changing it changes the exposure arithmetic.
const Cm2901Row kCM2901 = {.frame = {.label = "CM2901",
                                     .subsystem = 29,
                                     .pids = {0x15B8, 0x15B9},
                                     .base = SensorBase::kSonyCmos,
                                     .io = IoMixin::kIoUsb,
                                     .io_clock = 24.0,
                                     .usb = kUsb2901,
                                     .chip_id = 0x585A,
                                     .open = &kOpen2901,
                                     .trailer = kFooter2901,
                                     .start_form = 1,
                                     .stop_form = kOwnForm,
                                     .still_form = kOwnForm,
                                     .caps = 0x1,
                                     .ring_bytes = kFrameMemoryBytes,
                                     .ring_margin = kRingMargin}};

// ---- Arithmetic ----------------------------------------------------------------------

ExposureResult Cm2901Exposure(const Cm2807Timing& in, uint32_t time_us) {
  ExposureInputs e;
  e.time_us = time_us;
  e.line_length = in.line_length;
  e.min_frame = in.min_frame;
  e.precise = in.precise;
  e.resolution = in.mode;
  // The rule comes from board 21's row, but the clock is this model's own, 24.0.
  e.tick_factor = kCM2901.frame.io_clock;
  return ComputeExposure(IoRow(kSameBoard).exposure, e);
}

HwList Cm2901WindowList(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  // An index above 1 gives an empty list, and is stopped here before it can index the window
  // forms.
  if (index > 1) return l;
  // Only the full mode writes the sensor's own window, 48 larger each way: 3840 x 2160 goes in as
  // 3888 x 2208. The half-size mode sets just the FPGA window.
  if (index == 0) l.Append(SensorWindowRows(0x303C, x, x >> 8, w + 48, y, h + 48).triples());
  l.Append(FpgaWindowRows(IoRow(kSameBoard).window[index], w, h, x, y).triples());
  return l;
}

std::span<const ListTriple> Cm2901StartTable() { return kStartTable; }

std::span<const HwTriple> Cm2901ModeTable(uint8_t index) {
  // Every index but 0 gets the binned table here, whereas WriteModeTable does nothing for an index
  // above 1.
  if (index == 0) return kModeFull;
  return kModeBinned;
}

Ring Cm2901Ring(uint32_t width, uint32_t height, bool deep, bool realtime) {
  return ComputeRing(IoRow(kSameBoard).ring,
                     {.width = width, .height = height, .deep = deep, .realtime = realtime});
}

// ---- Driver --------------------------------------------------------------------------

namespace {

// Shares the switch in Steps::Body with the step_body numbers, so it must differ from the ones
// handled there.
constexpr uint16_t kModeTableBody = 1;

// The 0 in the 0x0200 row is not its final value: the row names step_src::kDepth, which
// Steps::Source answers with 1 for high bit depth when the list runs.
constexpr ListTriple kStartHead[] = {step::Sleep(10), step::Pair(0x0400, 0), step::Pair(0x0100, 0),
                                     {0, 0x0200, 0, step_src::kDepth}, step::Sleep(10)};

// Sensor start: a failure up to the last sensor write ends it; the frame gate is not
// checked and the stream enable answers.
constexpr Step kStartSteps[] = {step::Table(kStartHead, OnFail::kReturn),
                                group2::Cm2807I2cOrReturn(0x3000, 0x01),
                                step::Triples(group2::kCm2807PreTable),
                                step::Body(kModeTableBody, OnFail::kIgnore),
                                step::Triples(kStartTable),
                                step::Triples(kLeaveStandby),
                                step::Wait(20),
                                group2::Cm2807I2cOrReturn(0x3002, 0x01),
                                step::Write(0x0100, 0xFFFF, OnFail::kIgnore),
                                step::Write(0xEE00, 1)};

// Still switch: the sensor re-initialised for the stored index in standby. Results are
// not checked; the frame gate reopens however a step ended.
constexpr Step kStillSteps[] = {
    step::Write(0x0100, 0, OnFail::kIgnore),
    {.kind = StepKind::kSonyI2c, .reg = 0x3000, .value = 0x01, .fail = OnFail::kIgnore},
    step::Body(kModeTableBody, OnFail::kIgnore),
    step::Body(step_body::kBandwidthKeep, OnFail::kIgnore),
    step::Body(step_body::kExpoBoth, OnFail::kIgnore),
    {.kind = StepKind::kSonyI2c, .reg = 0x3000, .value = 0x00, .fail = OnFail::kIgnore},
    step::Wait(50)};
// Undoes the 0x0100 = 0 of the first still step; without it the frame gate would stay closed after
// a switch.
constexpr Step kStillRelease[] = {step::Write(0x0100, 0xFFFF, OnFail::kIgnore)};
constexpr StepList kStillSwitch{.steps = kStillSteps, .close = kStillRelease, .close_from = 0};

}  // namespace

// Lets the step runner call back into one driver. It holds only a reference and is built on the
// stack for a single RunSteps call, so it must not outlive the driver.
class Cm2901Driver::Steps final : public StepHooks {
 public:
  explicit Steps(Cm2901Driver& d) : d_(d) {}
  uint32_t Source(uint8_t src) override { return src == step_src::kDepth && d_.PlbIsHighDepth() ? 1 : 0; }
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case kModeTableBody:
        // Returns no result, so this step reports S_OK in every case; both lists that use it
        // ignore the result of the step.
        d_.WriteModeTable();
        return S_OK;
      // Passes the stored bandwidth back in, so a still switch keeps the current setting.
      case step_body::kBandwidthKeep: return d_.SetBandwidth(d_.m_bandwidth, false);
      case step_body::kExpoBoth: return d_.CallExpoProcBoth();
      default: return E_NOTIMPL;
    }
  }

 private:
  Cm2901Driver& d_;
};

Cm2901Driver::Cm2901Driver(const Cm2901Row& row, const ModelRecord* model, Implcfg* config,
                           const std::string& path)
    : group2::Cm2807Base<Cm2901Driver>(row.frame, model, config, path),
      PlUsb<Cm2901Driver>(model, config) {
  PlBase::m_sensor = this;
}

Cm2901Driver::~Cm2901Driver() = default;

// ---- Start, stop, still ----------------------------------------------------------------

HRESULT Cm2901Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Copies the member, not the argument, so it has to come after step 1 and takes whatever value
  // m_resolution then holds. InitSensor reads the same member for its mode table.
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT Cm2901Driver::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, std::span<const Step>(kStartSteps));
}

void Cm2901Driver::WriteModeTable() {
  const uint8_t index = m_resolution;
  // Leaves before the window call too, so an index above 1 changes neither registers nor window
  // size nor ring.
  if (index > 1) return;
  (void)Send(HwList().Append(index == 0 ? std::span<const HwTriple>(kModeFull)
                                        : std::span<const HwTriple>(kModeBinned)));
  // Index 1 gives 1920 x 1080. The window starts at 0, 0 in both modes, so a start or still switch
  // replaces a region set earlier.
  SetSensorWindow1(index == 0 ? kFullWidth : kFullWidth / 2,
                   index == 0 ? kFullHeight : kFullHeight / 2, 0, 0);
}

HRESULT Cm2901Driver::StopCamera() {
  // The shared stop list runs without this driver's hooks, so a step that needs Steps::Body or the
  // depth source would also need Steps passed here.
  NoStepHooks hooks;
  return RunSteps(*this, hooks, std::span<const Step>(group2::kCm2807StopSteps));
}

HRESULT Cm2901Driver::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  // Stored before the list runs, because the mode-table step chooses its table and window by this
  // member.
  m_resolution = resolution;
  m_resolution_link = resolution;
  Steps hooks(*this);
  return RunSteps(*this, hooks, kStillSwitch);
}

// ---- Exposure, gain, bandwidth ---------------------------------------------------------

HRESULT Cm2901Driver::SetExpoTimeInternal(uint32_t time) {
  const ExposureResult r = Cm2901Exposure(Snapshot(), time);
  OSTREL_TRACE_VERBOSE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal",
                       r.rate_frame, m_precise, m_line_length.load(std::memory_order_relaxed));
  return Send(r.list);
}

void Cm2901Driver::SetHighBitDepth(bool deep) {
  group2::HeldDepthBody(*this, deep);
}

HRESULT Cm2901Driver::ConfigDdrFrames2(uint32_t width, uint32_t height) {
  // Bit depth and the real-time flag are read at the time of the call, so the ring matches them
  // only as they stand now.
  const Ring r = Cm2901Ring(width, height, PlbIsHighDepth(), m_realtime_on != 0);
  m_ring_count = r.count;
  HRESULT hr = Send(r.bulk);
  for (const auto& pair : r.packing) {
    // A packing pair may be absent; those present are written after the bulk, in order.
    if (pair) hr = WriteRegister(this, (*pair)[0], (*pair)[1]);
  }
  return hr;
}

// ---- Region ----------------------------------------------------------------------------

void Cm2901Driver::SetSensorWindow1(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The size is recorded before anything is sent. The window rows go out first and the ring is
  // then computed from the same width and height.
  m_window_width = w;
  m_window_height = h;
  (void)Send(Cm2901WindowList(m_resolution, w, h, x, y));
  (void)ConfigDdrFrames2(w, h);
}

// ---- Sensor controls and cooling ----------------------------------------------------------

HRESULT Cm2901Driver::GetTemperature(int16_t* temperature) {
  // Checked first, so a null pointer causes no traffic on the port.
  if (temperature == nullptr) return E_POINTER;
  return ReadCoolerTemperature(Port(), m_cooler_on, temperature);
}

HRESULT Cm2901Driver::SetHeat(int32_t level) {
  // The qualifier is needed: inside the class, plain SetHeat would find this member and hide the
  // free function.
  return ostrel::SetHeat(Port(), level);
}

HRESULT Cm2901Driver::SetTecEnable(int32_t on) {
  // Any non-zero value, negative ones included, switches the cooler on.
  return SetTec(Port(), m_cooler_on, on != 0);
}

HRESULT Cm2901Driver::SetTECTarget(int16_t target) {
  // Two settling waits before the target; the cooler body takes the second.
  win::SleepMs(20);
  // The free function differs from this member only in letter case, so it is found without a
  // qualifier.
  return SetTecTarget(Port(), target);
}

HRESULT Cm2901Driver::SetFanSpeed(int32_t speed) {
  return SetFan(Port(), m_cooler_on, speed);
}

// ---- Streaming and trigger -------------------------------------------------------------

void Cm2901Driver::SetTriggerMode(uint8_t /*previous*/) { group2::TriggerModeBody(*this); }

}  // namespace ostrel::models::group3
