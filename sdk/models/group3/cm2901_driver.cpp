/*
 * Builds register lists for the camera, sends them through Send, and keeps the timing state that
 * ties the settings together. A start holds the sensor in standby while InitSensor loads the
 * tables, then releases it. The window writer stores the window size. SetBandwidth derives the
 * minimum frame, ring and line length from that size, and the exposure calculation reads the
 * timing through Snapshot. A change of window, depth or resolution therefore has to run in the
 * order window, bandwidth, exposure.
 */
#include "models/group3/cm2901_driver.h"

#include <array>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "catalogue/family_factories.h"
#include "device/camera/camera_models.h"
#include "device/camera/impl_usb.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "models/group1/cooler.h"
#include "models/group1/io_family_rows.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

constexpr uint8_t kSoftwareSource = 5;
constexpr uint32_t kFullWidth = 3840;
constexpr uint32_t kFullHeight = 2160;
// D21 of group 1 is the same sensor board: its exposure rule, window forms and ring.
constexpr int kSameBoard = 21;

constexpr HwTriple S(uint16_t reg, uint16_t value) {
  return {kTargetSensor34, reg, value};
}
constexpr HwTriple F(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}

constexpr HwTriple kPreTable[] = {S(0x3014, 0x04), S(0x3015, 0x03)};

// The mode tables: 19 sensor rows and the FPGA readout mode, one burst each.
constexpr HwTriple kModeFull[] = {
    S(0x3018, 0x14), S(0x301B, 0x00), S(0x3022, 0x02), S(0x3023, 0x01), S(0x3040, 0x03),
    S(0x30A4, 0xA0), S(0x30A6, 0x0F), S(0x30D5, 0x04), S(0x3930, 0x0C), S(0x3931, 0x01),
    S(0x3A4C, 0x39), S(0x3A4D, 0x01), S(0x3A4E, 0x14), S(0x3A50, 0x48), S(0x3A51, 0x01),
    S(0x3E10, 0x10), S(0x4231, 0x08), S(0x493C, 0x23), S(0x4940, 0x23), F(0x0400, 0)};
// Lists the same registers in the same order as kModeFull, so sending either table overwrites
// every row the other one left. SwitchStill relies on this, because it changes mode without a full
// start. Seven sensor rows and the FPGA mode differ; the rest are equal.
constexpr HwTriple kModeBinned[] = {
    S(0x3018, 0x10), S(0x301B, 0x01), S(0x3022, 0x00), S(0x3023, 0x01), S(0x3040, 0x03),
    S(0x30A4, 0xA0), S(0x30A6, 0x0F), S(0x30D5, 0x02), S(0x3930, 0x66), S(0x3931, 0x00),
    S(0x3A4C, 0x39), S(0x3A4D, 0x01), S(0x3A4E, 0x14), S(0x3A50, 0x48), S(0x3A51, 0x01),
    S(0x3E10, 0x10), S(0x4231, 0x18), S(0x493C, 0x23), S(0x4940, 0x23), F(0x0400, 1)};
static_assert(std::size(kModeFull) == 20 && std::size(kModeBinned) == 20);

// The order counts: 0x3000 = 0 ends the standby that InitSensor began with 0x3000 = 1, so it goes
// last.
constexpr HwTriple kLeaveStandby[] = {S(0x3020, 0x01), S(0x3000, 0x00)};

// The start-up table: the pair's 216 rows with 0x3A4E = 0x14 after their fourth row.
constexpr size_t kStartRows = 217;
// Splices one row into the shared table without copying that table into this file: 4 rows, the
// added one, then the remaining 212, which makes 217.
HwList StartTable() {
  const std::span<const HwTriple> pair = group2::Cm2807MainTable();
  HwList l;
  l.Append(pair.first(4)).Add(S(0x3A4E, 0x14)).Append(pair.subspan(4));
  return l;
}

constexpr OpenTailStep kOpenTail[] = {{.op = OpenTailOp::kRevisionByte},
                                      {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpen{.chip_reg = 0xFF00, .tail = kOpenTail};
constexpr VersionedTrailer kFooter[] = {{0,
                                         {.length = 68,
                                          .from = FieldFrom::kTrailerStart,
                                          .counter_at = 48,
                                          .stamp_at = 56,
                                          .divisor = 100.0}}};
constexpr UsbConstants kUsb = UsbConstantsOf(SensorBase::kSonyCmos);

}  // namespace

// The driver keeps a reference to this row, and the row points to kOpen, so both need static
// storage.
const Cm2901Row kCM2901 = {.frame = {.label = "CM2901",
                                     .subsystem = 29,
                                     .pids = {0x15B8, 0x15B9},
                                     .base = SensorBase::kSonyCmos,
                                     .io = IoMixin::kIoUsb,
                                     .io_clock = 24.0,
                                     .usb = kUsb,
                                     .chip_id = 0x585A,
                                     .open = &kOpen,
                                     .trailer = kFooter,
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
  // The exposure rule is taken from the D21 row, but the clock is this camera's own io_clock,
  // 24.0.
  e.tick_factor = kCM2901.frame.io_clock;
  return ComputeExposure(IoRow(kSameBoard).exposure, e);
}

HwList Cm2901WindowList(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  // Other indexes give an empty list, which Send treats as success. The check also keeps the
  // window lookup below within entries 0 and 1.
  if (index > 1) return l;
  // The sensor window is 48 larger than the image in each direction: the full 3840 x 2160 image
  // asks for 3888 x 2208. The FPGA rows below get the plain image size.
  if (index == 0) l.Append(SensorWindowRows(0x303C, x, x >> 8, w + 48, y, h + 48).triples());
  l.Append(FpgaWindowRows(IoRow(kSameBoard).window[index], w, h, x, y).triples());
  return l;
}

Ring Cm2901Ring(uint32_t width, uint32_t height, bool deep, bool realtime) {
  return ComputeRing(IoRow(kSameBoard).ring,
                     {.width = width, .height = height, .deep = deep, .realtime = realtime});
}

// ---- Driver --------------------------------------------------------------------------

Cm2901Driver::Cm2901Driver(const Cm2901Row& row, const ModelRecord* model, Implcfg* config,
                           const std::string& path)
    : CSonyCmos(&m_resolution_link, kUsb.endpoint, model, config, path, kUsb.transfer_blocks,
                kUsb.framing),
      PlUsb<Cm2901Driver>(model, config),
      m_row(row) {
  // Bases are constructed before members, so CSonyCmos received only the address of
  // m_resolution_link; its initial 0 is stored afterwards. StartCamera and SwitchStill then keep
  // it equal to m_resolution.
  PlBase::m_sensor = this;
  m_device = &Port();
  m_clock_factor = row.frame.io_clock;
  m_trigger_source = kSoftwareSource;
}

Cm2901Driver::~Cm2901Driver() = default;

bool Cm2901Driver::Usb3() const {
  return (Cam::m_model->info.flag & kFlagUsb3) != 0;
}

// Copies each timing value once, so a single exposure calculation works with fixed inputs even if
// SetBandwidth stores new ones on another thread meanwhile.
Cm2807Timing Cm2901Driver::Snapshot() const {
  return {.line_length = m_line_length.load(std::memory_order_relaxed),
          .min_frame = m_min_frame.load(std::memory_order_relaxed),
          .precise = m_precise,
          .mode = m_resolution};
}

HRESULT Cm2901Driver::Send(const HwList& list) {
  if (list.triples().empty()) return S_OK;
  return SendHwList(*this, list);
}

// ---- Open and frames -----------------------------------------------------------------

HRESULT Cm2901Driver::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, *m_row.frame.open, m_row.frame.chip_id, out);
  if (FAILED(hr)) return hr;
  // Stored only after a successful open. FrameRead uses it to choose the frame layout, so the open
  // has to come first.
  m_version = out.version;
  return hr;
}

FrameReadPlan Cm2901Driver::FrameRead() {
  FrameReadPlan plan = FrameReadPlanOf(m_row.frame, m_version);
  plan.wait_ms = FrameWaitLimitMs(Trigger(), m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

uint32_t Cm2901Driver::GetCaps() {
  return CUsb::GetCaps() | m_row.frame.caps;
}

HRESULT Cm2901Driver::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  *version = m_version;
  return S_OK;
}

// ---- Start, stop, still ----------------------------------------------------------------

HRESULT Cm2901Driver::StartCamera(uint8_t resolution) {
  // This is the only call here that receives the new index; the link is copied from m_resolution
  // afterwards.
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT Cm2901Driver::InitSensor() {
  // Register and value alternate, and the size passed on counts words: 10 for five pairs. 0x0100
  // stays 0 until the end of the start, when 0xFFFF is written to it.
  const uint16_t head[] = {
      0xFFFF, 10, 0x0400, 0, 0x0100, 0, 0x0200, uint16_t(PlbIsHighDepth() ? 1 : 0), 0xFFFF, 10};
  HRESULT hr = WriteRegisterList(this, head, uint32_t(std::size(head)));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteSonyI2C(this, 0x3000, 1))) return hr;
  if (FAILED(hr = Send(HwList().Append(kPreTable)))) return hr;
  WriteModeTable();
  const HwList start = StartTable();
  // Compares the spliced table with 217 before sending any of it, so a change in the shared
  // table's length stops the start here, with the sensor still in standby.
  if (start.triples().size() != kStartRows) return E_UNEXPECTED;
  if (FAILED(hr = Send(start))) return hr;
  if (FAILED(hr = Send(HwList().Append(kLeaveStandby)))) return hr;
  win::SleepMs(20);
  if (FAILED(hr = WriteSonyI2C(this, 0x3002, 1))) return hr;
  (void)WriteRegister(this, 0x0100, 0xFFFF);
  return WriteRegister(this, 0xEE00, 1);
}

void Cm2901Driver::WriteModeTable() {
  const uint8_t index = m_resolution;
  // For another index neither the mode rows nor the stored window change.
  if (index > 1) return;
  (void)Send(HwList().Append(index == 0 ? std::span<const HwTriple>(kModeFull)
                                        : std::span<const HwTriple>(kModeBinned)));
  // Binned mode halves both sides, giving 1920 x 1080 at the origin. This call also stores the
  // size and sets up the ring for it.
  SetSensorWindow1(index == 0 ? kFullWidth : kFullWidth / 2,
                   index == 0 ? kFullHeight : kFullHeight / 2, 0, 0);
}

HRESULT Cm2901Driver::StopCamera() {
  (void)WriteSonyI2C(this, 0x3000, 1);
  win::SleepMs(20);
  return S_OK;
}

// Entering and leaving a still take the same path; only the resolution differs, so the last two
// arguments are ignored.
HRESULT Cm2901Driver::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  // Results are not checked: the preview resumes whatever a step answered.
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, 0x0100, 0);
  (void)WriteSonyI2C(this, 0x3000, 1);
  // Has to precede SetBandwidth, which computes the minimum frame and ring from the window height
  // and width stored here.
  WriteModeTable();
  (void)SetBandwidth(m_bandwidth, false);
  (void)CallExpoProcBoth();
  (void)WriteSonyI2C(this, 0x3000, 0);
  win::SleepMs(50);
  (void)WriteRegister(this, 0x0100, 0xFFFF);
  return S_OK;
}

// ---- Exposure, gain, bandwidth ---------------------------------------------------------

HRESULT Cm2901Driver::SetExpoTimeInternal(uint32_t time) {
  const ExposureResult r = Cm2901Exposure(Snapshot(), time);
  OSTREL_TRACE_VERBOSE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal",
                       r.rate_frame, m_precise, m_line_length.load(std::memory_order_relaxed));
  return Send(r.list);
}

HRESULT Cm2901Driver::SetExpoGainInternal(uint16_t gain) {
  return Send(group2::Cm2807GainList(gain, PlbGetCG()));
}

HRESULT Cm2901Driver::SetBandwidth(uint8_t percent, bool apply) {
  // Depends on the stored window height, so the window must be set before this method runs.
  m_min_frame = group2::Cm2807MinFrame(m_resolution, m_window_height);
  (void)ConfigDdrFrames2(m_window_width, m_window_height);
  // The unscaled line length is kept apart from the scaled one: GetMinFrameRate uses the base, so
  // its result does not move with the bandwidth percentage, while GetMaxFrameRate uses the live
  // value.
  m_base_line = group2::Cm2807BaseLine(Usb3(), m_resolution, PlbIsHighDepth());
  const uint32_t line = LineLengthFor(m_base_line, percent);
  m_line_length = line;
  (void)WriteRegister(this, 0x0700, uint16_t(line));
  if (apply) (void)SetPrecise(m_precise);
  return CallExpoProcGain();
}

uint32_t Cm2901Driver::GetMaxFrameRate() {
  return MaxPreciseOf(240000000, m_min_frame.load(std::memory_order_relaxed),
                      m_line_length.load(std::memory_order_relaxed));
}

uint32_t Cm2901Driver::GetMinFrameRate() {
  return MinPreciseOf(240000000, m_base_line, 0xFFFFFFFE);
}

HRESULT Cm2901Driver::SetRealtime(uint8_t mode) {
  m_realtime_on = mode;
  // Realtime writes 0; leaving it restores the count from the last ConfigDdrFrames2, which also
  // takes the new mode into account when it next runs.
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_count);
}

// The argument reaches only register 0x0200. Line length and ring are computed from
// PlbIsHighDepth, so that state must already match when this is called.
void Cm2901Driver::SetHighBitDepth(bool deep) {
  (void)Pause(1);
  (void)WriteRegister(this, 0xB200, 1);
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, 0xB200, 0);
  (void)Pause(0);
}

HRESULT Cm2901Driver::ConfigDdrFrames2(uint32_t width, uint32_t height) {
  const Ring r = Cm2901Ring(width, height, PlbIsHighDepth(), m_realtime_on != 0);
  m_ring_count = r.count;
  HRESULT hr = Send(r.bulk);
  for (const auto& pair : r.packing) {
    // A packing entry may be empty, in which case nothing is written for it.
    if (pair) hr = WriteRegister(this, (*pair)[0], (*pair)[1]);
  }
  return hr;
}

// ---- Region ----------------------------------------------------------------------------

RoiRect Cm2901Driver::AlignRoi(const RoiRect& rect) {
  return group2::Cm2807AlignRoi(rect, m_resolution);
}

void Cm2901Driver::WriteRoiRegisters(const RoiRect& rect) {
  const group2::WindowRequest w = group2::RoiWindow(rect, m_resolution);
  // Goes before SetBandwidth, so that the timing is recomputed for the new height.
  SetSensorWindow1(w.w, w.h, w.x, w.y);
  (void)SetBandwidth(m_bandwidth, true);
}

void Cm2901Driver::SetSensorWindow1(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The size is stored even when the resolution has no window rows, because SetBandwidth reads it
  // later.
  m_window_width = w;
  m_window_height = h;
  (void)Send(Cm2901WindowList(m_resolution, w, h, x, y));
  (void)ConfigDdrFrames2(w, h);
}

// ---- Sensor controls and cooling ----------------------------------------------------------

HRESULT Cm2901Driver::SetConversionGain(int32_t gain) {
  return group2::ConversionGainBody(*this, gain);
}

HRESULT Cm2901Driver::SetBlackLevel(int32_t level) {
  return group2::BlackLevelBody(*this, level);
}

HRESULT Cm2901Driver::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  return ReadCoolerTemperature(Port(), m_cooler_on, temperature);
}

HRESULT Cm2901Driver::SetHeat(int32_t level) {
  // The qualifier is needed: an unqualified SetHeat would find this one-argument member and hide
  // the namespace function.
  return ostrel::SetHeat(Port(), level);
}

HRESULT Cm2901Driver::SetTecEnable(int32_t on) {
  // The temperature and fan calls are given the same m_cooler_on flag.
  return SetTec(Port(), m_cooler_on, on != 0);
}

HRESULT Cm2901Driver::SetTECTarget(int16_t target) {
  // Two settling waits before the target; the cooler body takes the second.
  win::SleepMs(20);
  return SetTecTarget(Port(), target);
}

HRESULT Cm2901Driver::SetFanSpeed(int32_t speed) {
  return SetFan(Port(), m_cooler_on, speed);
}

// ---- Streaming and trigger -------------------------------------------------------------

HRESULT Cm2901Driver::StartSensor() {
  return group2::StartStreamBody(*this);
}

void Cm2901Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  win::SleepMs(10);
  // The new mode comes from m_trigger_mode, not from the argument, so the caller must store it
  // first. A value other than 0 or 1 only flushes and resumes.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    // 0xEC00 is cleared only if both the flush and the 0x0100 write succeed; 0xEC29 is cleared
    // either way.
    if (SUCCEEDED(DdrFlush()) && SUCCEEDED(WriteRegister(this, 0x0100, 0xFFFF)))
      (void)WriteRegister(this, 0xEC00, 0);
    (void)WriteRegister(this, 0xEC29, 0);
  } else if (mode == 1) {
    (void)group2::TriggerEnableBody(*this, true);
    (void)SetTriggerSource(kSoftwareSource);
  }
  (void)DdrFlush();
  (void)Pause(0);
  win::SleepMs(10);
}

HRESULT Cm2901Driver::SoftwareTrigger(uint16_t count) {
  return group2::TriggerCountBody(*this, count);
}

}  // namespace ostrel::models::group3

// ---- Factory -----------------------------------------------------------------------------

namespace ostrel::factory {

ICam* M15B8(const char* id, Implcfg* c, const ::ModelInfo* m) {
  // The last four arguments match the driver's constructor, which is why the configuration is
  // passed twice. The caller receives a raw pointer from new.
  return new ImplUsb<models::group3::Cm2901Driver>(m, c, models::group3::kCM2901,
                                                   FindCameraRecord(m), c, std::string(id));
}

}  // namespace ostrel::factory
