/*
 * Drives one sensor camera over USB register writes, from start and link training to windows,
 * exposure, gain and triggers. Free functions turn settings into register lists without touching
 * the device, and the driver sends those lists in bulk or write by write. Window size, resolution,
 * bandwidth and depth feed each other: a new window is stored first, SetBandwidth then derives the
 * frame memory ring and the shortest frame from it, and exposure is computed last from that frame.
 * Stop, still and trigger-stop sequences run as step lists that call back into the driver through
 * Steps.
 */
#include "models/common/cm2804_driver.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/sensor/roi.h"
#include "base/sensor/sensor_service.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "models/common/cm28_frame_rows.h"
#include "models/common/cm28_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::group2 {

// File-local names of this driver (a named namespace: unity builds join the folder's files).
namespace cm2804 {

// Trigger mode 1 selects this source, and SoftwareTrigger sends its pulse when this source is
// selected or mixed triggering is on.
constexpr uint16_t kSoftwareSource = 5;
constexpr HRESULT kLinkTimeout = E_GEN_FAILURE;

// Upper gain of each range and its code, in rising order.
constexpr GainRange kGainRanges[] = {
    {32, 0},    {46, 1},    {50, 2},    {68, 4},    {86, 8},    {98, 3},    {99, 5},    {100, 6},
    {123, 12},  {125, 9},   {136, 10},  {178, 13},  {194, 14},  {213, 7},   {245, 16},  {268, 11},
    {282, 20},  {299, 24},  {335, 28},  {355, 17},  {381, 15},  {388, 18},  {407, 21},  {432, 25},
    {444, 32},  {445, 22},  {472, 26},  {480, 36},  {484, 29},  {498, 40},  {529, 30},  {533, 44},
    {641, 33},  {654, 48},  {689, 52},  {692, 37},  {700, 34},  {706, 56},  {717, 41},  {742, 60},
    {756, 19},  {769, 45},  {784, 42},  {839, 46},  {866, 23},  {921, 27},  {940, 49},  {991, 53},
    {1015, 57}, {1026, 50}, {1030, 31}, {1066, 61}, {1082, 54}, {1108, 58}, {1163, 62}, {1356, 35},
    {1462, 39}, {1513, 43}, {1618, 47}, {1967, 51}, {2068, 55}, {2118, 59}, {2218, 63},
};
// Gains past the table's last bound, 2218, take this code.
constexpr uint8_t kGainAboveTable = 54;

}  // namespace cm2804

// Exposure and sequencer entries differ only in the line count their strobe span starts at.
Cm2804Exposure Cm2804ExposureTiming(uint32_t time_us, uint32_t precise, uint32_t min_frame, uint32_t span_base) {
  // Both list builders call this, with span_base 2048 for the normal exposure and 2060 for a
  // sequencer entry.
  Cm2804Exposure e;
  e.ticks = TicksOf(double(time_us), kCm2804TicksPerUs);
  e.frame = std::max(FrameLines({.numerator = 500000000, .line_length = kCm2804LineTicks, .precise = precise,
                                 .min_frame = min_frame}),
                     min_frame);
  // t x 50 passes 32 bits from 85.9 s on; the records allow an hour.
  const uint64_t lines = (uint64_t(time_us) * 50 + kCm2804LineTicks / 2) / kCm2804LineTicks;
  // Lines of 2^32 or more would count as 0; a 32-bit time gives at most 402 million.
  e.lines = lines > 0xFFFFFFFFull ? 0 : uint32_t(lines);
  // The frame was raised to min_frame above, so the subtraction cannot wrap. An exposure longer
  // than the frame gets no extra lines.
  e.extra = e.frame < e.lines ? 0 : e.frame - min_frame;
  // The sum is taken in 64 bits so that a large extra cannot wrap it.
  const uint64_t threshold = uint64_t(e.extra) + span_base;
  // The span shrinks as the exposure grows and stops at one line period. With extra 0 and
  // span_base 2048, 48 lines give 2001 periods, 2047 lines give 2, and 2048 or more give 1.
  e.span = e.lines < threshold ? uint32_t((threshold + 1 - e.lines) * kCm2804LineTicks) : kCm2804LineTicks;
  return e;
}

namespace cm2804 {

// These ids are matched in Steps::Body beside the step_body ones, so a value equal to one handled
// there would be a duplicate case label and not compile.
constexpr uint16_t kBodyTriggerOff = 1;
constexpr uint16_t kBodyTriggerOn = 2;

// Builds a step whose failure ends the list and becomes its answer.
constexpr Step Held(StepKind kind, uint16_t value = 0) { return {.kind = kind, .value = value, .fail = OnFail::kReturn}; }

// The trigger stop: the stream halted around the off and on steps, resumed on every way
// out (a failure is still the answer).
constexpr Step kTriggerStopSteps[] = {Held(StepKind::kLegacyInit, 0), step::Wait(10),
                                      step::Body(kBodyTriggerOff, OnFail::kReturn), step::Wait(10),
                                      step::Body(kBodyTriggerOn, OnFail::kReturn), Held(StepKind::kDdrFlush)};
// Undoes the halt that opens the list: mode 3 resumes the stream, then 10 ms pass before anything
// else is sent.
constexpr Step kTriggerStopRelease[] = {Held(StepKind::kLegacyInit, 3), step::Wait(10)};
constexpr StepList kTriggerStop{.steps = kTriggerStopSteps, .close = kTriggerStopRelease, .close_from = 0};

}  // namespace cm2804


// ---- Shared bodies -------------------------------------------------------------------------------

uint8_t GainToCode64(uint32_t gain_percent) {
  // Looks up the code of the range the gain falls in: 60 lies between the bounds 50 and 68 and
  // gives 4. Codes do not rise with gain (98 gives 3, after 8 for 86), so they can't be compared
  // or interpolated.
  return uint8_t(GainCodeOf(RangeGain{.ranges = cm2804::kGainRanges, .top = cm2804::kGainAboveTable}, gain_percent));
}

// Conversion gain 0 is the low one; 2 is the HDR setting, as SetExpoGainInternal uses it.
bool PlbIsLowCG(const PlBase& pipeline) { return pipeline.PlbGetCG() == 0; }

// Exposure lines are counted at 50 ticks per microsecond, or 50 million a second, so dividing 500
// million yields tenths of a frame per second, rounded down. A frame of 0 lines answers 0 instead
// of dividing by zero.
uint32_t MaxFrameRate500M(uint32_t frame_lines) {
  const uint64_t divisor = uint64_t(frame_lines) * kCm2804LineTicks;
  return divisor == 0 ? 0 : uint32_t(500000000ull / divisor);
}

// Realtime puts 0 in the ring depth register; leaving it puts back the depth, which the caller
// must have kept from its last ring setup.
HRESULT SetRealtime5000(CUsb& usb, uint8_t mode, uint16_t ring_length) {
  return WriteRegister(&usb, 0x5000, mode != 0 ? 0 : ring_length);
}

// Switching the sequencer off runs the pipeline's exposure routine again. Its answer is dropped,
// so S_OK vouches for the 0xEC50 write alone.
HRESULT SetSequencerEnableEC50(CUsb& usb, PlBase& pipeline, uint8_t mode) {
  const HRESULT hr = WriteRegister(&usb, 0xEC50, mode);
  if (FAILED(hr)) return hr;
  if (mode == 0) (void)pipeline.CallExpoProcBoth();
  return S_OK;
}

// ---- Arithmetic ------------------------------------------------------------------------------------

Cm2804Exposure Cm2804ExposureOf(uint32_t time_us, uint32_t precise, uint32_t min_frame) {
  // The result carries both the numbers and the register list built from them, so a caller can
  // inspect the timing without a camera.
  Cm2804Exposure e = Cm2804ExposureTiming(time_us, precise, min_frame, 2048);
  const TickWords t = SplitTicks(e.ticks, TickWidth::k48);
  // The camera is sent at least one line, while e.lines keeps the computed 0 and the span was
  // worked out from that.
  const uint32_t l = std::max<uint32_t>(e.lines, 1);
  // Values wider than a register go high word first: 70000 lines is 0x11170, so 0x7C00 gets 1 and
  // 0x7700 gets 0x1170. The span goes out twice, to 0xEC0C with 0xEC25 and to 0xEC30 with 0xEC31.
  e.list.Add({0, 0x7900, uint16_t(e.extra)})
      .Add({0, 0x7C00, uint16_t(l >> 16)})
      .Add({0, 0x7700, uint16_t(l)})
      .Add({0, 0xEC05, t.top})
      .Add({0, 0xEC06, t.high})
      .Add({0, 0xEC10, t.low})
      .Add({0, 0xEC24, 0})
      .Add({0, 0xEC0C, uint16_t(e.span >> 16)})
      .Add({0, 0xEC25, uint16_t(e.span)})
      .Add({0, 0xEC30, uint16_t(e.span >> 16)})
      .Add({0, 0xEC31, uint16_t(e.span)});
  return e;
}

Cm2804Exposure Cm2804SequencerExposureOf(uint16_t entry, uint32_t time_us, uint32_t precise, uint32_t min_frame) {
  Cm2804Exposure e = Cm2804ExposureTiming(time_us, precise, min_frame, 2060);
  const TickWords t = SplitTicks(e.ticks, TickWidth::k48);
  const uint32_t l = std::max<uint32_t>(e.lines, 1);
  // 0xEC52 selects the entry that the values after it belong to, so it must stay first. The
  // frame's extra lines are not part of an entry's list.
  e.list.Add({0, 0xEC52, entry})
      .Add({0, 0xEC47, uint16_t(e.span >> 16)})
      .Add({0, 0xEC48, uint16_t(e.span)})
      .Add({0, 0xEC41, uint16_t(l >> 16)})
      .Add({0, 0xEC42, uint16_t(l)})
      .Add({0, 0xEC45, t.high})
      .Add({0, 0xEC46, t.low});
  return e;
}

HwList Cm2804GainList(uint32_t gain_percent, bool hdr) {
  HwList list(0);
  // HDR uses a fixed register pair, and the requested gain has no effect.
  if (hdr) return list.Add({0, 0x1008, 0x0763}).Add({0, 0x1007, 0x663A});
  const uint32_t code = GainToCode64(gain_percent);
  // The code is split over two registers: its low two bits land in bits 14 and 15 of 0x1007, where
  // the cast drops the overflow, and code >> 2 goes into 0x1008. Code 5 gives 0x1008 = 69 x 16 + 1
  // = 0x0451 and 0x1007 = 0x663A.
  return list.Add({0, 0x1008, uint16_t((code + 64) * 16 + (code >> 2))}).Add({0, 0x1007, uint16_t(code * 0x4000 + 0x263A)});
}

Cm2804Ring Cm2804RingOf(uint32_t width, uint32_t height, bool deep, bool realtime) {
  Cm2804Ring r;
  const uint32_t pixels = width * height;  // 32 bits, as the camera counts them
  r.ring = FrameRing(uint64_t(pixels) * (deep ? 2 : 1), kRingMarginWide);
  const uint32_t slot = r.ring.slot_bytes;
  // Realtime keeps depth 0 even when the ring is set up again, so a window change does not end
  // that mode. The slot size is cut to a multiple of 8 bytes.
  r.ring_list.Add({0, 0x5000, realtime ? uint16_t(0) : r.ring.depth})
      .Add({0, 0x5200, uint16_t(slot & 0xFFF8)})
      .Add({0, 0x5400, uint16_t(slot >> 16)})
      .Add({0, 0x5600, uint16_t(r.ring.ring_bytes)})
      .Add({0, 0x5800, uint16_t(r.ring.ring_bytes >> 16)});
  // Both depths describe the same thing, 512-byte blocks with 64 bytes added to the frame, counted
  // here in pixels of one or two bytes. The remainder is in units of 8 bytes. A 2032 x 2046 frame
  // has 4157472 pixels: at 8 bits that makes 8120 blocks and remainder 12, deep 16240 blocks and
  // remainder 16.
  const uint32_t unit = deep ? 256 : 512;
  const uint32_t t = pixels + (deep ? 32 : 64);
  const uint32_t blocks = t / unit;
  r.blocks_list.Add({0, 0x5A00, uint16_t((t % unit) / (deep ? 4 : 8))})
      .Add({0, 0x5C00, uint16_t(blocks)})
      .Add({0, 0x5E00, uint16_t(blocks >> 16)});
  return r;
}

Cm2804FrameBounds Cm2804FrameBoundsOf(uint32_t window_height, uint8_t resolution, bool usb3, uint8_t percent) {
  Cm2804FrameBounds b;
  // Index 1 reads two sensor rows for each window row, so its shortest frame counts double the
  // height. The 12 lines on top match what Cm2804WindowList adds for 0x6300.
  b.min_frame = resolution == 1 ? 2 * window_height + 12 : window_height + 12;
  // On USB 2 the shortest frame is fixed per index, whatever the window height.
  if (!usb3) b.min_frame = resolution == 1 ? 2938 : 11712;
  // A percentage of 0 (never set) stretches nothing.
  const uint32_t p = percent == 0 ? 100 : percent;
  // A lower percentage stretches the frame: 2046 rows need 2058 lines, and at 50 percent that
  // becomes 4116. The clamp keeps the result within 16 bits and above zero; min_frame itself is
  // left unstretched.
  b.bandwidth_frame = std::clamp<uint32_t>(uint32_t(uint64_t(b.min_frame) * 100 / p), 1, 0xFFFE);
  return b;
}

HwList Cm2804WindowList(uint32_t width, uint32_t height, uint32_t x, uint32_t y, bool binned) {
  // Binned windows are given in output rows, while most row registers count sensor rows, hence the
  // doubling. 0xA800 still takes the undoubled y. A binned height of 1023 at y 0 sends 2046 to
  // 0xA400, 2058 to 0x6300 and 2045 to 0x8500.
  const uint32_t rows_y = binned ? 2 * y : y;
  const uint32_t rows_h = binned ? 2 * height : height;
  HwList list(0);
  return list.Add({0, 0xA800, uint16_t(y)})
      .Add({0, 0xA400, uint16_t(rows_h)})
      .Add({0, 0xA600, uint16_t(x + 4)})
      .Add({0, 0xA200, uint16_t(width)})
      .Add({0, 0x8000, uint16_t(rows_y)})
      .Add({0, 0x6300, uint16_t(rows_h + 12)})
      .Add({0, 0x8500, uint16_t(rows_y + rows_h - 1)})
      .Add({0, 0x8600, 0})
      .Add({0, 0x8700, uint16_t(rows_y)})
      .Add({0, 0x8701, uint16_t(rows_h)});
}

HwList Cm2804RowBandsList(std::span<const RoiRect> bands, const RoiRect& bounding) {
  // This sensor has 2046 rows and keeps its frame length in 0x6300; the shared builder takes both
  // as arguments.
  return RowBandsListOf(bands, bounding, 2046, 0x6300);
}

HwList RowBandsListOf(std::span<const RoiRect> bands, const RoiRect& bounding, uint16_t sensor_rows,
                      uint16_t frame_rows_reg) {
  HwList list(0);
  // No bands gives an empty list, which also keeps front() and back() below from being called on
  // an empty span.
  if (bands.empty()) return list;
  // Rows count from the sensor's bottom row in every resolution, as the camera
  // documents them; index 1 doubles nothing here.
  const int32_t rows = sensor_rows;
  // Band order matters: the last band supplies 0x6500 and the first supplies 0x8000. A single band
  // from row 100 to 200 on 2046 rows turns into start 1846 and length 100, with 1846 in 0x8000 and
  // 1945, its final row, in 0x6500.
  list.Add({0, 0x6600, 0}).Add({0, 0x6600, 1}).Add({0, 0x6500, uint16_t(rows - 1 - bands.back().top)});
  for (const RoiRect& b : bands) list.Add({0, 0x6700, uint16_t(rows - b.bottom)}).Add({0, 0x6701, uint16_t(b.bottom - b.top)});
  const int32_t h = bounding.bottom - bounding.top;
  return list.Add({0, 0xA400, uint16_t(h)})
      .Add({0, 0xA600, uint16_t(bounding.left)})
      .Add({0, 0xA200, uint16_t(bounding.right - bounding.left)})
      .Add({0, 0x8000, uint16_t(rows - bands.front().bottom)})
      .Add({0, frame_rows_reg, uint16_t(h + 12)});
}

HwList Cm2804BlackLevelList(uint32_t level, bool deep, bool low_cg) {
  // Levels at 8 bits are scaled by 16 and then split: the low six bits go to 0x1009, weighted by
  // the conversion gain, and the rest to 0x100A. Level 10 becomes 160, that is 32 and 2, so low
  // conversion gain sends 0xA000 and the others 0x8080, both with 0xA0F4.
  const uint16_t l = uint16_t(deep ? level : level * 16);
  const uint32_t factor = low_cg ? 256 : 4;
  HwList list(0);
  return list.Add({0, 0x1009, uint16_t(factor * (l & 0x3F) + 0x8000)}).Add({0, 0x100A, uint16_t((l >> 6) + 0xA0F2)});
}

// ---- The model ----------------------------------------------------------------------------------------

const Cm2804Row kCm2804{.label = "CM2804",
                        .start_min_frame = 2060,
                        .full_width = 2032,
                        .full_height = 2046,
                        .usb2_min_frame = {11712, 2938},
                        .bayer = 4,
                        .demosaic = 2,
                        .training_rounds = 10};

// The still and stop forms' model routines.
class Cm2804Driver::Steps final : public StepHooks {
 public:
  // Holds the target resolution until the list reaches its kSetResolution step; the driver's own
  // value is unchanged before that.
  Steps(Cm2804Driver& d, uint8_t resolution) : d_(d), resolution_(resolution) {}
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      // This has to run before kResolutionRoutine, because ApplyResolutionWindow takes its size
      // and binning from m_resolution.
      case step_body::kSetResolution:
        d_.m_resolution = resolution_;
        d_.m_resolution_link = resolution_;
        return S_OK;
      case step_body::kExpoBoth: return d_.CallExpoProcBoth();
      case step_body::kResolutionRoutine: return d_.ApplyResolutionWindow();
      case cm2804::kBodyTriggerOff: return d_.TriggerOffSteps();
      case cm2804::kBodyTriggerOn: return d_.TriggerOnSteps();
      // An id this driver does not know is a failure, and the step's own fail rule decides whether
      // the list goes on.
      default: return E_NOTIMPL;
    }
  }

 private:
  Cm2804Driver& d_;
  uint8_t resolution_;
};

// The window and frame bounds begin at the row's full-size values, so exposure arithmetic has
// usable numbers before the first SetBandwidth.
Cm2804Driver::Cm2804Driver(const Cm2804Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : SonyUsbDriver<Cm2804Driver>(FrameRowOf(row.label), model, config, path, cm2804::kSoftwareSource),
      PlUsb<Cm2804Driver>(model, config),
      m_row(row),
      m_min_frame(row.start_min_frame),
      m_bandwidth_frame(row.start_min_frame),
      m_window_width(row.full_width),
      m_window_height(row.full_height) {
  // The pipeline base calls the sensor through this pointer. Both are parts of one object, so it
  // must not be copied or moved to another address.
  PlBase::m_sensor = this;
}

Cm2804Driver::~Cm2804Driver() = default;

uint32_t Cm2804Driver::FullWidth() const {
  // A preview count of 0 is treated as 1, and an index past the table uses the last counted entry:
  // with two entries, index 5 reads entry 1.
  const uint32_t count = std::max<uint32_t>(Cam::m_model->info.preview, 1);
  return Cam::m_model->restab[std::min<uint32_t>(m_resolution, count - 1)].width;
}
uint32_t Cm2804Driver::FullHeight() const {
  const uint32_t count = std::max<uint32_t>(Cam::m_model->info.preview, 1);
  return Cam::m_model->restab[std::min<uint32_t>(m_resolution, count - 1)].height;
}

HRESULT Cm2804Driver::SendPairs(const HwList& list) {
  // Flattens the list to register and value words in list order, which the builders rely on. The
  // length passed is in bytes: the 11 writes of an exposure make 22 words, or 44 bytes.
  std::vector<uint16_t> pairs;
  pairs.reserve(list.triples().size() * 2);
  for (const HwTriple& t : list.triples()) pairs.insert(pairs.end(), {t.reg, t.value});
  return bWriteRegBulk(this, uint32_t(pairs.size() * 2), pairs.data());
}

// ---- Start, stop, still ---------------------------------------------------------------------------

HRESULT Cm2804Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Copied after InitPipeLineStep1 and before InitSensor, which sizes the window by m_resolution.
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT Cm2804Driver::StopCamera() {
  Steps hooks(*this, m_resolution);
  (void)RunSteps(*this, hooks, StopForm(m_frame.stop_form));
  // A failed step does not reach the caller; stopping answers S_OK regardless.
  return S_OK;
}

HRESULT Cm2804Driver::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  // The new resolution is handed to the hooks and not stored here, so steps ahead of
  // kSetResolution still see the old one.
  Steps hooks(*this, resolution);
  (void)RunSteps(*this, hooks, StillForm(m_frame.still_form));
  return S_OK;
}

HRESULT Cm2804Driver::TrainLink() {
  uint16_t state = 0;
  // Each round requests training through 0x7100, waits 10 ms and reads the state, where 3 means
  // trained. With 10 rounds a failure takes at least 116 ms of waiting: ten waits of 10 ms and
  // eight of 2 ms after a retry.
  for (uint8_t round = 0; round < m_row.training_rounds; ++round) {
    state = 0;
    (void)WriteRegister(this, 0x7100, 1);
    win::SleepMs(10);
    // A failed read leaves the state 0: not trained.
    (void)ReadRegister(this, 0x7E00, &state);
    if (state == 3) {
      win::SleepMs(2);
      return S_OK;
    }
    // State 1 earns a second look 2 ms later before the round counts as failed.
    if (state == 1) {
      win::SleepMs(2);
      (void)ReadRegister(this, 0x7E00, &state);
      if (state == 3) return S_OK;
    }
    // The first failed round simply tries again. Later ones write 0x6500 and 0x7100 first, except
    // the last, after which no round would benefit.
    if (round == 0) continue;
    if (round + 1 >= m_row.training_rounds) break;
    (void)WriteRegister(this, 0x6500, 1);
    win::SleepMs(2);
    (void)WriteRegister(this, 0x7100, 1);
  }
  OSTREL_TRACE_ERROR("%s: train state timeout, %hu", "InitSensor", state);
  return cm2804::kLinkTimeout;
}

HRESULT Cm2804Driver::InitSensor() {
  // The depth word goes first, and its failure ends the start before any sensor register is
  // written.
  const HRESULT hr = WriteRegister(this, 0x0200, Deep() ? 1 : 0);
  if (FAILED(hr)) return hr;
  HwList sensor(0);
  sensor.Add({0, 0x104F, 0x7CC7}).Add({0, 0x104A, 0xA0F2}).Add({0, 0x1049, 0x9480}).Add({0, 0x1100, 1});
  for (const HwTriple& t : sensor.triples()) (void)WriteRegister(this, t.reg, t.value);
  const HRESULT trained = TrainLink();
  // An untrained link stops here, before the window and the ISP are set up.
  if (FAILED(trained)) return trained;
  (void)WriteRegister(this, 0x7300, 1);
  // Also sets up the frame memory, frame bounds and exposure, through SetBandwidth and the
  // exposure routine.
  SetSensorWindow(FullWidth(), FullHeight(), 0, 0);
  (void)WriteRegister(this, 0x8200, m_resolution);
  (void)WriteRegister(this, 0x8400, m_resolution);
  (void)WriteRegister(this, 0xAE00, PlbGetCG());
  (void)bSendInitCmd(Port(), nullptr);
  // Without a configuration the ISP starts with raw off and a setting of 0.
  const bool raw = Cam::m_config != nullptr && Cam::m_config->raw;
  const int32_t isp = Cam::m_config != nullptr ? Cam::m_config->isp : 0;
  (void)IspInit(Port(), IspEnableValue(isp, raw), m_row.bayer, m_row.demosaic);
  // The writes between training and this one are unchecked, so the start's answer is that of this
  // last write.
  return WriteRegister(this, 0xEE00, 1);
}

// ---- Window, region, frame memory -----------------------------------------------------------------

void Cm2804Driver::SetSensorWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  // Stored before SetBandwidth, which reads both fields for the ring and the shortest frame; with
  // the old size they would describe the previous window. The mask matches the 16-bit registers.
  m_window_width = width & 0xFFFF;
  m_window_height = height & 0xFFFF;
  (void)SendPairs(Cm2804WindowList(width, height, x, y, m_resolution == 1));
  (void)SetBandwidth(m_bandwidth, true);
  win::SleepMs(100);
  (void)WriteRegister(this, 0x7300, 1);
  (void)CallExpoProcBoth();
  (void)DdrFlush();
}

HRESULT Cm2804Driver::ApplyResolutionWindow() {
  // Relies on m_resolution already holding the new index.
  SetSensorWindow(FullWidth(), FullHeight(), 0, 0);
  (void)WriteRegister(this, 0x8200, m_resolution);
  return WriteRegister(this, 0x8400, m_resolution);
}

HRESULT Cm2804Driver::ConfigDdrFrames(uint32_t width, uint32_t height) {
  const Cm2804Ring r = Cm2804RingOf(width, height, Deep(), m_realtime_mode != 0);
  // Kept so that SetRealtime can restore the depth when realtime ends.
  m_ring_length = r.ring.depth;
  (void)SendPairs(r.ring_list);
  HRESULT hr = S_OK;
  // Only the result of the last block word is returned.
  for (const HwTriple& t : r.blocks_list.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

HRESULT Cm2804Driver::SetBandwidth(uint8_t percent, bool apply) {
  // The bounds come from the stored window, so the window fields must be current. The percentage
  // is not saved here; callers that reapply it pass m_bandwidth.
  const Cm2804FrameBounds b = Cm2804FrameBoundsOf(m_window_height, m_resolution, Usb3(), percent);
  (void)ConfigDdrFrames(m_window_width, m_window_height);
  m_min_frame = b.min_frame;
  m_bandwidth_frame = b.bandwidth_frame;
  // Runs after both bounds are stored, because exposure is computed from m_min_frame. The answer
  // is S_OK whatever the writes returned.
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// Uses the stretched frame, so a lower bandwidth percentage lowers the reported rate.
uint32_t Cm2804Driver::GetMaxFrameRate() { return MaxFrameRate500M(m_bandwidth_frame); }

RoiRect Cm2804Driver::AlignRoi(const RoiRect& rect) {
  return AlignRegion(rect, kCm2804Grid, int32_t(FullWidth()), int32_t(FullHeight()));
}

HRESULT Cm2804Driver::CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) {
  return CheckRoiN(bounding, rects, count, 1, 1, 8, 1);
}

void Cm2804Driver::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  // An all-zero region stands for the full frame of the current resolution.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(FullWidth()), int32_t(FullHeight())};
  // This sensor reads unmirrored: the window starts where the region does.
  SetSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
  (void)SetBandwidth(m_bandwidth, true);
}

void Cm2804Driver::WriteRoiListRegisters(const RoiRect* rects, uint32_t count, const RoiRect& bounding) {
  // Without bands the bounding rectangle is written as a single ordinary window.
  if (rects == nullptr || count == 0) return WriteRoiRegisters(bounding);
  (void)SendPairs(Cm2804RowBandsList({rects, count}, bounding));
  // This path bypasses SetSensorWindow, so it updates the window fields itself before SetBandwidth
  // needs them.
  m_window_width = uint32_t(bounding.right - bounding.left);
  m_window_height = uint32_t(bounding.bottom - bounding.top);
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, 0x7300, 1);
  (void)CallExpoProcBoth();
  (void)DdrFlush();
}

HRESULT Cm2804Driver::DdrFlush() {
  // 0xE800 is held at 1 while the USB stream is reset and for 30 ms after, then released. The
  // first failure is returned at once.
  HRESULT hr = WriteRegister(this, 0xE800, 1);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  if (FAILED(hr = Port().StreamReset())) return hr;
  win::SleepMs(30);
  if (FAILED(hr = WriteRegister(this, 0xE800, 0))) return hr;
  win::SleepMs(1);
  return S_OK;
}

HRESULT Cm2804Driver::SetRealtime(uint8_t mode) {
  // Remembered because each later ring setup writes the depth register again and must keep the 0
  // of realtime.
  m_realtime_mode = mode;
  return SetRealtime5000(*this, mode, m_ring_length);
}

// Sample size changes the ring, so it is rebuilt while 0xE800 is held at 1. The ring follows
// Deep() and not the argument, so the pixel format has to be switched before this call.
void Cm2804Driver::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0xE800, 1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
  win::SleepMs(1);
  (void)WriteRegister(this, 0xE800, 0);
}

// ---- Exposure, gain, levels -------------------------------------------------------------------------

HRESULT Cm2804Driver::SetExpoTimeInternal(uint32_t time) {
  // Depends on m_precise and m_min_frame, so a change to either needs the exposure sent again.
  return SendPairs(Cm2804ExposureOf(time, m_precise, m_min_frame).list);
}

HRESULT Cm2804Driver::SetExpoGainInternal(uint16_t gain) {
  const bool hdr = PlbGetCG() == 2;
  const HRESULT hr = SendPairs(Cm2804GainList(gain, hdr));
  // The HDR pair answers only a failure.
  return hdr ? (FAILED(hr) ? hr : S_OK) : hr;
}

HRESULT Cm2804Driver::SetBlackLevel(int32_t level) {
  const HwList list = Cm2804BlackLevelList(uint32_t(level), Deep(), PlbIsLowCG(*this));
  (void)WriteRegister(this, list.triples()[0].reg, list.triples()[0].value);
  // The builder returns exactly two writes; the second one's result is the answer.
  return WriteRegister(this, list.triples()[1].reg, list.triples()[1].value);
}

HRESULT Cm2804Driver::SetConversionGain(int32_t gain) {
  (void)WriteRegister(this, 0xAE00, uint16_t(gain));
  // The black level's weight depends on the conversion gain, so it is rewritten with it. The
  // factor comes from the pipeline's value and not from the argument, so that value must be
  // updated first.
  const HwList list = Cm2804BlackLevelList(m_black_level, Deep(), PlbIsLowCG(*this));
  for (const HwTriple& t : list.triples()) (void)WriteRegister(this, t.reg, t.value);
  return CallExpoProcBoth();
}

HRESULT Cm2804Driver::ReloadSensor() {
  // Free running needs just the 0; trigger mode follows it with a 1.
  if (!Trigger()) return WriteRegister(this, 0xE400, 0);
  (void)WriteRegister(this, 0xE400, 0);
  return WriteRegister(this, 0xE400, 1);
}

HRESULT Cm2804Driver::SetSequencerMode(uint8_t mode) { return SetSequencerEnableEC50(*this, *this, mode); }

HRESULT Cm2804Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendPairs(Cm2804SequencerExposureOf(uint16_t(step), time, m_precise, m_min_frame).list);
}

HRESULT Cm2804Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  HwList list(0);
  // The entry is selected before its gain is written. The stored value is the code plus one, so
  // gain 60 with code 4 writes 5.
  list.Add({0, 0xEC52, uint16_t(step)}).Add({0, 0xEC40, uint16_t(GainToCode64(gain) + 1)});
  return SendPairs(list);
}

// ---- Trigger and stream --------------------------------------------------------------------------------

HRESULT Cm2804Driver::TriggerOnSteps() {
  // The count register is cleared and the frame memory flushed before 0xEC00 turns triggering on.
  HRESULT hr = WriteRegister(this, 0x7500, 0);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  if (FAILED(hr = DdrFlush())) return hr;
  return WriteRegister(this, 0xEC00, 1);
}

HRESULT Cm2804Driver::TriggerOffSteps() {
  // Triggering goes off before the flush, the reverse of TriggerOnSteps. The count then passes
  // through 0 to 0xFFFF, its free-running value.
  HRESULT hr = WriteRegister(this, 0xEC00, 0);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  if (FAILED(hr = WriteRegister(this, 0x7500, 0))) return hr;
  if (FAILED(hr = WriteRegister(this, 0x7500, 0xFFFF))) return hr;
  if (FAILED(hr = WriteRegister(this, 0x7300, 1))) return hr;
  (void)CallExpoProcBoth();
  return S_OK;
}

HRESULT Cm2804Driver::SetTriggerEnable(bool on) {
  const HRESULT hr = on ? TriggerOnSteps() : TriggerOffSteps();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT Cm2804Driver::StartSensor() {
  // Free running needs only a flush here.
  if (!Trigger()) {
    const HRESULT hr = DdrFlush();
    return FAILED(hr) ? hr : S_OK;
  }
  // In trigger mode the camera is first armed on the software source with a 100 us exposure; the
  // chosen source and the real exposure follow.
  HRESULT hr = TriggerOnSteps();
  if (FAILED(hr)) return hr;
  (void)WriteTriggerSource(cm2804::kSoftwareSource);
  (void)WriteRegister(this, 0x7500, 1);
  (void)WriteRegister(this, 0x7300, 1);
  (void)SetExpoTimeInternal(100);
  (void)SetTriggerSource(m_trigger_source);
  win::SleepMs(5);
  (void)CallExpoProcBoth();
  hr = DdrFlush();
  return FAILED(hr) ? hr : S_OK;
}

void Cm2804Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  // The new mode is read from the member, so it has to be stored before this call; the previous
  // mode passed in is not used.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  // Shared by both trigger modes: a count of 1 and a 100 us exposure, then the pipeline's exposure
  // routine.
  const auto arm = [this] {
    (void)WriteRegister(this, 0x7500, 1);
    (void)WriteRegister(this, 0x7300, 1);
    (void)SetExpoTimeInternal(100);
    (void)CallExpoProcBoth();
  };
  switch (mode) {
    case 0:
      (void)SetTriggerEnable(false);
      (void)WriteRegister(this, 0xEC29, 0);
      // The exposure routine runs only if the sequencer could be switched off.
      if (SUCCEEDED(WriteRegister(this, 0xEC50, 0))) (void)CallExpoProcBoth();
      break;
    case 1:
      (void)TriggerOnSteps();
      (void)SetTriggerSource(cm2804::kSoftwareSource);
      arm();
      break;
    case 2:
      (void)TriggerOnSteps();
      (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
      arm();
      break;
    // An unknown mode sets nothing, but the flush and the stream restart below still run.
    default: break;
  }
  (void)DdrFlush();
  win::SleepMs(50);
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

HRESULT Cm2804Driver::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  // Two counts are commands: 0xFFFF leaves trigger operation, and 0 aborts the pending trigger by
  // turning triggering off and on again with the stream halted.
  if (count == 0xFFFF) {
    hr = TriggerOffSteps();
    return FAILED(hr) ? hr : S_OK;
  }
  if (count == 0) {
    Steps hooks(*this, m_resolution);
    hr = RunSteps(*this, hooks, cm2804::kTriggerStop);
    return FAILED(hr) ? hr : S_OK;
  }
  if (FAILED(hr = WriteRegister(this, 0xEC03, count))) return hr;
  m_burst_count = count;
  // In free running 0x7500 holds 0xFFFF and must not be overwritten by a burst count.
  if (Trigger() && FAILED(hr = WriteRegister(this, 0x7500, count))) return hr;
  // With another source and no mixed triggering, the call just sets the count and answers S_OK
  // without a pulse.
  if (m_trigger_source == cm2804::kSoftwareSource || m_mixed_trigger.load(std::memory_order_relaxed) != 0) {
    HwList pulse(0);
    // Writing 0, 1, 0 makes a full pulse from any starting level and leaves the register low for
    // the next one.
    pulse.Add({0, 0xEC0A, 0}).Add({0, 0xEC0A, 1}).Add({0, 0xEC0A, 0});
    if (FAILED(hr = SendPairs(pulse))) return hr;
  }
  return S_OK;
}

HRESULT Cm2804Driver::SetBurstCount(uint16_t count) {
  // Zero is refused before any write; in SoftwareTrigger that count means abort.
  if (count == 0) return E_INVALIDARG;
  HRESULT hr = WriteRegister(this, 0xEC03, count);
  if (FAILED(hr)) return hr;
  m_burst_count = count;
  return Trigger() ? WriteRegister(this, 0x7500, count) : S_OK;
}

}  // namespace ostrel::models::group2
