/*
 * Turns exposure, gain, black level, window and frame-memory settings into register lists and
 * sends them over USB to a Sony sensor and an FPGA. The free functions only calculate; the driver
 * hands them its current values and sends the lists they return through SendSensor, SendBulk or
 * SendEach. The line length is the shared state to watch: an exposure can change it, and the
 * frame-rate limit and the sequencer entries are computed from it. StartCamera loads the tables
 * and waits for a first triggered frame, and StartSensor then applies the selected trigger mode
 * and exposure.
 */
#include "models/group2/cm2819_driver.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_service.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/denoise_map.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/common/io_family_timing.h"
#include "models/common/cm2814_timing.h"
#include "win/clock.h"

namespace ostrel::models::group2 {
namespace {

constexpr uint16_t kTargetSony = 0x0000;  // HwList rows bound for the Sony I2C list request
constexpr uint16_t kUpdate = 0x901D;      // sensor update: 2 settings, 1 start and trigger, 0 stop
// Trigger source whose pulses come from writes to 0xEC0A. SoftwareTrigger sends that pulse only
// while this source is selected or mixed triggering is on.
constexpr uint8_t kSoftwareSource = 5;

// The sensor start table: its first rows, the initial frame length (0x01A0), exposure
// (0x0180) and line length (2500), and its last rows are the camera's. The rows between
// are placeholder trim writes into the sensor's analogue range 0x9100-0x9167, clear of
// every register the driver itself writes; the simulator takes any value.
constexpr std::array<RegRow, 66> StartTable() {
  std::array<RegRow, 66> t{};
  constexpr RegRow kHead[] = {{0x90DB, 0x1F}, {0x90A2, 0x00}, {0x90A4, 0x00}, {0x90D4, 0x00}, {0x90D9, 0x01},
                              {0x9010, 0x01}, {0x9011, 0xA0}, {0x900C, 0x01}, {0x900D, 0x80}, {0x900E, 0x09},
                              {0x900F, 0xC4}};
  constexpr RegRow kTail[] = {{0x9055, 0x5B}, {0x9023, 0x06}, {0x901D, 0x01}};
  size_t n = 0;
  for (const RegRow& r : kHead) t[n++] = r;
  // Fills the 52 rows between the 11 head rows and the 3 tail rows, so the last address is 0x9166.
  // The bound leaves exactly three places free; a longer tail needs a larger bound here, or the
  // copy below would run past the array.
  for (uint16_t i = 0; n < t.size() - 3; ++i) t[n++] = {uint16_t(0x9100 + 2 * i), uint16_t((i * 37 + 11) & 0xFF)};
  // The tail has to stay last because its final row writes 1 to the update register, which starts
  // the sensor with the rows loaded before it.
  for (const RegRow& r : kTail) t[n++] = r;
  return t;
}
constexpr std::array<RegRow, 66> kStartTable = StartTable();

// The two mode tables differ only in 0x9032 and 0x9015. Each ends with an update of 2, so the
// settings above it are taken over together.
constexpr RegRow kMode0[] = {{0x902A, 0}, {0x902D, 10}, {0x9030, 0}, {0x9032, 0x11}, {0x9033, 14}, {0x9015, 0}, {0x901D, 2}};
constexpr RegRow kMode1[] = {{0x902A, 0}, {0x902D, 10}, {0x9030, 0}, {0x9032, 0x10}, {0x9033, 14}, {0x9015, 3}, {0x901D, 2}};

// Burst counter 2 and one software pulse; the trigger pulse alone.
constexpr RegRow kStartPulse[] = {{0xEC03, 2}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}};
constexpr RegRow kTriggerPulse[] = {{0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}};

constexpr OpenTailStep kOpenTail[] = {{.op = OpenTailOp::kRevisionByte}, {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpen{.chip_reg = 0xFF00, .tail = kOpenTail};
constexpr VersionedTrailer kFooter[] = {{0, {.length = 68, .counter_at = 48, .stamp_at = 56, .divisor = 100.0}}};

HwList Pairs(std::span<const RegRow> rows, uint16_t target) {
  HwList list;
  for (const RegRow& r : rows) list.Add({target, r.reg, r.value});
  return list;
}

// Flattens a list into register, value, register, value. The target of each triple is dropped, so
// a list sent this way must hold rows for one target only; mixed lists have to go through
// SendEach.
std::vector<uint16_t> PairWords(const HwList& list) {
  std::vector<uint16_t> words;
  words.reserve(list.triples().size() * 2);
  for (const HwTriple& t : list.triples()) words.insert(words.end(), {t.reg, t.value});
  return words;
}

}  // namespace

const Cm2819Row kCm2819 = {
    .frame = {.label = "CM2819", .subsystem = 28, .pids = {0x158F, 0x1590}, .base = SensorBase::kSonyCmos,
              .io = IoMixin::kIoUsb, .io_clock = 10.0, .usb = UsbConstantsOf(SensorBase::kSonyCmos),
              .chip_id = 0xB01A, .open = &kOpen, .trailer = kFooter, .start_form = kOwnForm, .stop_form = kOwnForm,
              .caps = 0x30000823, .ring_bytes = kFrameMemoryBytes, .ring_margin = kRingMargin},
    .line_usb3 = 1800,
    .line_usb2 = 3600,
    .line_long = 46800,
    .long_from_ticks = 117927000.0,  // 65515 lines of 1800 ticks
    .min_frame = 363,
    .precise_unset = 145,
    .frame_numerator = 100000000,
    .sequencer_numerator = 240000000,
    .ready_first_ms = 100,
    .ready_poll_ms = 100,
    .ready_limit_ms = 2000,
    .start_table = kStartTable,
    .mode_tables = {kMode0, kMode1},
    .ready_ticks0 = {{{0xEC24, 10}, {0xEC25, 44640}}},  // 700,000
    .ready_ticks1 = {{{0xEC24, 5}, {0xEC25, 22320}}},   // 350,000
};

// ---- Arithmetic -------------------------------------------------------------------------

Cm2819Exposure Cm2819ExposureOf(const Cm2819Row& row, const Cm2819Timing& timing, uint32_t time_us) {
  // Picks the line length first, since the line count, the frame length and the FPGA ticks all
  // follow from it. The result carries the chosen line so that the caller can store it.
  Cm2819Exposure e;
  const uint32_t precise = timing.precise != 0 ? timing.precise : row.precise_unset;
  // Microseconds to 10-MHz ticks: 10,000 us is 100,000 ticks.
  const double ticks = time_us * 10.0;
  uint32_t line = timing.line_length;
  // Below 117,927,000 ticks, about 11.79 s, the line goes to 1800 ticks even if an earlier long
  // exposure left it at 46800. Above that, the current line is kept unless it falls short of the
  // requested time.
  if (ticks < row.long_from_ticks) {
    line = row.line_usb3;
  } else if (ticks > double(uint32_t(RoundedLines(ticks, line) * line))) {
    // Lines of 1800 ticks no longer reach the exposure in the sensor's 16-bit count.
    line = row.line_long;
  }
  e.line_length = line;
  e.lines = RoundedLines(ticks, line);
  // The numerator is 10 MHz times 10 because the frame-rate value is in tenths of a frame per
  // second. With 1800 ticks and 145 (14.5 frames per second) the quotient is about 383 lines,
  // above the minimum of 363.
  e.frame_lines = FrameLines({.numerator = row.frame_numerator, .line_length = line, .precise = precise,
                              .min_frame = row.min_frame});
  // The frame has to outlast the exposure. At 100 ms, 1,000,000 ticks are about 556 lines, more
  // than the 383 of the unset frame rate, so the frame grows to 576. The margin also explains the
  // 65515-line limit of the short line: 65515 + 20 is 65535, the most that the two frame-length
  // bytes can hold.
  if (e.lines > e.frame_lines) e.frame_lines = e.lines + 20;
  e.sensor = HwList(kTargetSony);
  e.sensor.Sensor(0x9010, (e.frame_lines >> 8) & 0xFF)
      .Sensor(0x9011, e.frame_lines & 0xFF)
      .Sensor(0x900C, (e.lines >> 8) & 0xFF)
      .Sensor(0x900D, e.lines & 0xFF)
      .Sensor(0x900E, (line >> 8) & 0xFF)
      .Sensor(0x900F, line & 0xFF)
      .Sensor(kUpdate, 2);
  // The exposure in 10-MHz ticks, saturated: past 429 s the 32-bit product would wrap.
  const TickWords t = SplitTicks(uint64_t(line) * e.lines);
  e.fpga.Fpga(0xEC05, t.high).Fpga(0xEC06, t.low);
  return e;
}

// Not a QuotientGain: the step counts down with the gain (16000 / g - 1), and past 400 % the fine
// multiplier takes over.
Cm2819Gain Cm2819GainOf(uint32_t gain_percent) {
  Cm2819Gain g;
  // Gains under 100 % are raised to 100 %, which also keeps the division below away from zero.
  const uint32_t gain = std::max<uint32_t>(gain_percent, 100);
  if (gain <= 400) {
    // 100 % gives step 159, 200 % gives 79 and 400 % gives 39, so a smaller step means more gain.
    // The fine factor stays at unity, 512.
    g.step = GainQuotient(16000, gain) - 1;
    g.fine = 512;
  } else {
    // 39 is the step already reached at 400 %, so the two branches meet without a jump.
    g.step = 39;
    // 800 % gives 1024, twice unity. The cap of 8191 takes effect from 6400 %, where the product
    // would be 8192.
    g.fine = std::min<uint32_t>(uint32_t(gain / 400.0 * 512), 8191);
  }
  g.lead = HwList(kTargetSony);
  // Puts the fine factor back to 0x0200, which is 512 or unity, before the new step and factor
  // arrive in the list below.
  g.lead.Sensor(0x90C0, 2).Sensor(0x90C1, 0).Sensor(0x9096, 5);
  g.sensor = HwList(kTargetSony);
  g.sensor.Sensor(0x9091, g.step).Sensor(0x90C0, (g.fine >> 8) & 0xFF).Sensor(0x90C1, g.fine & 0xFF).Sensor(kUpdate, 2);
  return g;
}

HwList Cm2819BlackLevel(uint32_t level, bool high_depth) {
  // At high depth the level is on a 16-bit scale and only its upper byte counts, so 0x4000 there
  // and 64 at 8 bits give the same registers.
  const uint32_t b = high_depth ? (level >> 8) & 0xFF : level;
  const uint32_t k = b >> 2;
  HwList list(kTargetSony);
  // The two values are the high and low byte of 255 x k; the low byte of 256k - k is simply -k.
  // Level 64 at 8 bits gives k = 16 and 4080 = 0x0FF0, written as 0x0F and 0xF0.
  return list.Sensor(0x90C4, (k * 255) >> 8).Sensor(0x90C5, (0u - k) & 0xFF).Sensor(kUpdate, 1);
}

Cm2819Ring Cm2819RingOf(uint32_t width, uint32_t height, bool high_depth, bool realtime) {
  Cm2819Ring r;
  const uint64_t pixels = uint64_t(width) * height;
  // High depth stores two bytes per pixel, which doubles the frame size the ring is laid out for.
  const RingLayout ring = FrameRing(pixels * (high_depth ? 2 : 1));
  r.count = ring.depth;
  // In realtime mode the register gets 0, but the count above still keeps the real depth, because
  // SetRealtime needs it later.
  r.bulk.Fpga(0xB600, realtime ? 0 : ring.depth)
      .Fpga(0xB800, ring.slot_bytes & 0xFFF8)
      .Fpga(0xBA00, ring.slot_bytes >> 16)
      .Fpga(0xBC00, ring.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, ring.ring_bytes >> 16);
  // Counts the frame in 16-byte units, at either depth, plus 4. For 1200 x 1536 at 8 bits that is
  // 115,200 + 4: the remainder of 4 goes into the upper byte of 0x5A00 and the quotient 1800 into
  // 0x5C00 and 0x5E00.
  const uint64_t q = pixels / (high_depth ? 8 : 16) + 4;
  r.packing.Fpga(0x5A00, (q % 64) << 8).Fpga(0x5C00, (q / 64) & 0xFFFF).Fpga(0x5E00, (q / 64) >> 16);
  return r;
}

HwList Cm2819Window(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  HwList list;
  // Columns are written in units of four pixels and rows singly. AlignRoi's column step of 16
  // keeps these divisions exact.
  return list.Fpga(0x0800, width / 4).Fpga(0x0900, height).Fpga(0x0A00, x / 4).Fpga(0x0B00, y);
}

HwList Cm2819SequencerExposure(const Cm2819Row& row, const Cm2819Timing& timing, uint16_t index, uint32_t time_us) {
  const double ticks = time_us * 10.0;
  // A sequencer entry exposes for at least one line, even for a time of 0.
  const uint32_t lines = std::max<uint32_t>(RoundedLines(ticks, timing.line_length), 1);
  // A precise value or line length of 0 runs at the minimum frame length.
  uint32_t frame = std::max(FrameLines({.numerator = row.sequencer_numerator, .line_length = timing.line_length,
                                        .precise = timing.precise, .min_frame = row.min_frame}),
                            row.min_frame);
  // The shutter line counts from the frame start, so the exposure runs from shs to the frame end
  // and is frame - shs lines long. 8 is the earliest shutter line used.
  uint32_t shs = 8;
  // The check on frame comes first because frame - 8 is unsigned and would wrap for a smaller
  // frame.
  if (frame >= 8 && lines < frame - 8) {
    shs = frame - lines;
  } else {
    frame = lines >= 0xFFFF7 ? 0xFFFFF : lines + 8;
  }
  const uint64_t t = TicksOf(double(time_us), 10.0);
  const uint64_t shutter = uint64_t(timing.line_length) * shs;
  HwList list;
  // The entry index goes out first, ahead of the values that belong to it.
  return list.Fpga(0xEC52, index)
      .Fpga(0xEC44, uint32_t(t >> 16))
      .Fpga(0xEC46, uint32_t(t))
      .Fpga(0xEC48, shs)
      .Fpga(0xEC49, frame >> 16)
      .Fpga(0xEC4A, frame)
      .Fpga(0xEC40, uint32_t(shutter >> 16))
      .Fpga(0xEC41, uint32_t(shutter));
}

HwList Cm2819SequencerGain(uint16_t index, uint32_t gain_percent) {
  HwList list;
  // Uses the same step formula as Cm2819GainOf, so 200 % gives 79, but a sequencer entry has no
  // fine factor.
  return list.Fpga(0xEC52, index).Fpga(0xEC43, GainQuotient(16000, gain_percent) - 1);
}

uint32_t Cm2819MaxPrecise(const Cm2819Row& row, uint32_t line_length) {
  return MaxPreciseOf(row.frame_numerator, row.min_frame, line_length);
}

// ---- Driver -----------------------------------------------------------------------------

Cm2819Driver::Cm2819Driver(const Cm2819Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : SonyUsbDriver<Cm2819Driver>(row.frame, model, config, path, kSoftwareSource),
      PlUsb<Cm2819Driver>(model, config),
      m_row(row),
      m_line_length(row.line_usb3),
      m_base_line(row.line_usb3),
      m_window_width(model->restab[0].width),
      m_window_height(model->restab[0].height) {
  PlBase::m_sensor = this;
}

Cm2819Driver::~Cm2819Driver() = default;

uint32_t Cm2819Driver::BaseLine() const { return Usb3() ? m_row.line_usb3 : m_row.line_usb2; }

HRESULT Cm2819Driver::SendSensor(const HwList& list) {
  const std::vector<uint16_t> words = PairWords(list);
  // This request takes its length in 16-bit words, while the bulk write below takes bytes.
  return WriteSonyI2CList(this, words.data(), uint32_t(words.size()));
}

HRESULT Cm2819Driver::SendBulk(const HwList& list) {
  const std::vector<uint16_t> words = PairWords(list);
  return bWriteRegBulk(this, uint32_t(words.size() * 2), words.data());
}

HRESULT Cm2819Driver::SendEach(const HwList& list) {
  // One request per row, routed by target, so a list may mix sensor and FPGA rows. The first
  // failure ends the loop and the rows already sent stay in effect.
  for (const HwTriple& t : list.triples()) {
    const HRESULT hr = t.target == kTargetSony ? WriteSonyI2C(this, t.reg, t.value) : WriteRegister(this, t.reg, t.value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

void Cm2819Driver::ConfigRing(uint32_t width, uint32_t height) {
  const Cm2819Ring ring = Cm2819RingOf(width, height, PlbIsHighDepth(), m_realtime_on != 0);
  m_ring_count = ring.count;
  (void)SendBulk(ring.bulk);
  for (const HwTriple& t : ring.packing.triples()) (void)WriteRegister(this, t.reg, t.value);
}

void Cm2819Driver::SetFpgaWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  // The size is remembered because Retime and SetBandwidth rebuild the ring from it without being
  // given a window.
  m_window_width = width;
  m_window_height = height;
  (void)SendBulk(Cm2819Window(width, height, x, y));
  ConfigRing(width, height);
}

HRESULT Cm2819Driver::Retime() {
  ConfigRing(m_window_width, m_window_height);
  m_base_line = BaseLine();
  // Drops a long line left by an earlier exposure before the frame rate and exposure are applied
  // again, so that Timing() and GetMaxFrameRate() work from the base line of the link.
  m_line_length = m_base_line;
  (void)SetPrecise(m_precise);
  return CallExpoProcGain();
}

// ---- Exposure, gain and levels --------------------------------------------------------------

HRESULT Cm2819Driver::SetExpoTimeInternal(uint32_t time) {
  const Cm2819Exposure e = Cm2819ExposureOf(m_row, Timing(), time);
  // Stored before sending, because the next exposure, the frame-rate limit and the sequencer
  // entries all read it. After an exposure on the 46800-tick line the limit is worked out for that
  // line.
  m_line_length = e.line_length;
  (void)SendSensor(e.sensor);
  return SendBulk(e.fpga);
}

HRESULT Cm2819Driver::SetExpoGainInternal(uint16_t gain) {
  const Cm2819Gain g = Cm2819GainOf(gain);
  (void)SendEach(g.lead);
  return SendSensor(g.sensor);
}

HRESULT Cm2819Driver::SetConversionGain(int32_t gain) {
  (void)WriteSonyI2C(this, 0x908D, gain == 0 ? 1 : 0);
  (void)WriteSonyI2C(this, kUpdate, 2);
  return CallExpoProcGain();
}

HRESULT Cm2819Driver::SetBlackLevel(int32_t level) {
  return SendEach(Cm2819BlackLevel(uint32_t(level), PlbIsHighDepth()));
}

HRESULT Cm2819Driver::SetRealtime(uint8_t mode) {
  // Remembered so that each later ConfigRing writes 0 to 0xB600 for as long as the mode is on.
  m_realtime_on = mode;
  return SetRealtimeFrameSize(Port(), mode, m_ring_count);
}

uint32_t Cm2819Driver::GetMaxFrameRate() { return Cm2819MaxPrecise(m_row, m_line_length); }

uint32_t Cm2819Driver::GetMinFrameRate() { return 1; }

HRESULT Cm2819Driver::SetBandwidth(uint8_t /*percent*/, bool apply) {
  // The readout has one speed per USB link: the percentage itself is not used.
  ConfigRing(m_window_width, m_window_height);
  m_base_line = BaseLine();
  m_line_length = m_base_line;
  // Without apply, the frame rate is left to the caller, but exposure and gain are still processed
  // below.
  if (apply) (void)SetPrecise(m_precise);
  return CallExpoProcGain();
}

// Changes the depth with the stream paused and the frame memory held, then undoes both in reverse
// order. Retime sizes the ring from PlbIsHighDepth() and not from the argument, so that state must
// already match the new depth when this is called.
void Cm2819Driver::SetHighBitDepth(bool deep) {
  (void)Pause(1);
  (void)WriteRegister(this, 0xB200, 1);  // frame memory held
  win::SleepMs(1);
  (void)StreamReset(*this);
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)Retime();
  (void)WriteRegister(this, 0xB200, 0);
  (void)Pause(0);
}

HRESULT Cm2819Driver::SetDenoise(uint8_t strength) {
  return SendHwList(*this, DenoiseCoefficientList(kDenoiseBurstMap, strength));
}

// ---- Window ----------------------------------------------------------------------------------

RoiRect Cm2819Driver::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& r = Cam::m_model->restab[m_resolution];
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 304, .min_height = 372}, int32_t(r.width),
                     int32_t(r.height));
}

void Cm2819Driver::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& r = Cam::m_model->restab[m_resolution];
  RoiRect w = rect;
  // An all-zero rectangle stands for the full frame of the current resolution. Right and bottom
  // are exclusive, so the differences below are the width and height.
  if (w.left == 0 && w.top == 0 && w.right == 0 && w.bottom == 0) w = {0, 0, int32_t(r.width), int32_t(r.height)};
  SetFpgaWindow(uint32_t(w.right - w.left), uint32_t(w.bottom - w.top), uint32_t(w.left), uint32_t(w.top));
  (void)Retime();
}

// ---- Sequencer -------------------------------------------------------------------------------

HRESULT Cm2819Driver::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  if (FAILED(hr)) return hr;
  // Leaving the sequencer brings back the ordinary exposure and gain.
  if (mode == 0) (void)CallExpoProcBoth();
  return S_OK;
}

HRESULT Cm2819Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  // The entry is computed with the line length in force at this moment, so the order of calls
  // matters when an exposure changes the line.
  const std::vector<uint16_t> words = PairWords(Cm2819SequencerExposure(m_row, Timing(), uint16_t(step), time));
  return WriteRegisterList(this, words.data(), uint32_t(words.size()));
}

HRESULT Cm2819Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendEach(Cm2819SequencerGain(uint16_t(step), gain));
}

// ---- Start, trigger, stop ----------------------------------------------------------------------

HRESULT Cm2819Driver::ReadoutSwitch(bool triggered) {
  // The sensor is switched first, then the frame memory is flushed, the sensor started again and
  // the FPGA switched last. A failed step skips the rest.
  HRESULT hr = WriteSonyI2C(this, 0x9028, triggered ? 0x22 : 0);
  if (SUCCEEDED(hr)) hr = DdrFlush();
  if (SUCCEEDED(hr)) hr = WriteSonyI2C(this, kUpdate, 1);
  if (SUCCEEDED(hr)) hr = WriteRegister(this, 0xEC00, triggered ? 1 : 0);
  return hr;
}

HRESULT Cm2819Driver::WaitReady() {
  const uint64_t start = win::TickCount64();
  win::SleepMs(m_row.ready_first_ms);
  uint16_t ready = 0;
  HRESULT hr = ReadRegister(this, 0x1F10, &ready);
  if (FAILED(hr)) return hr;
  while (ready == 0) {
    // Time counts from before the first sleep and is checked only after a read that returned 0.
    // With reads 100 ms apart, the start therefore fails shortly after 2000 ms, not exactly at it.
    if (win::TickCount64() - start > m_row.ready_limit_ms) {
      OSTREL_TRACE_ERROR("%s: ready timeout, 0x1F10 = %hu", "InitPipeline", ready);
      return E_GEN_FAILURE;
    }
    win::SleepMs(m_row.ready_poll_ms);
    hr = ReadRegister(this, 0x1F10, &ready);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT Cm2819Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Read after InitPipeLineStep1 and limited to 1, as there are only two mode tables and two sets
  // of ready ticks.
  const uint8_t index = std::min<uint8_t>(m_resolution, 1);
  HRESULT hr = WriteRegister(this, 0x0400, index);
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  for (const RegRow& r : m_row.start_table) {
    hr = WriteSonyI2C(this, r.reg, r.value);
    if (FAILED(hr)) return hr;
  }
  (void)WriteRegister(this, 0x0400, index);
  for (const RegRow& r : m_row.mode_tables[index]) {
    hr = WriteSonyI2C(this, r.reg, r.value);
    if (FAILED(hr)) return hr;
  }
  (void)WriteRegister(this, 0x0400, index);
  const std::array<RegRow, 2>& ticks = index == 0 ? m_row.ready_ticks0 : m_row.ready_ticks1;
  (void)SendBulk(Pairs(ticks, kTargetFpga));
  const ResolutionEntry& full = Cam::m_model->restab[index];
  SetFpgaWindow(full.width, full.height, 0, 0);
  // Replaces the line length of 2500 from the start table with the driver's base line.
  HwList line(kTargetSony);
  (void)SendSensor(line.Sensor(0x900E, (m_base_line >> 8) & 0xFF).Sensor(0x900F, m_base_line & 0xFF));
  // Triggered readout with one pulse and a short exposure: the camera raises its ready
  // flag once that first frame went through.
  (void)WriteSonyI2C(this, 0x9028, 0x22);
  (void)WriteRegister(this, 0xEC00, 1);
  (void)WriteSonyI2C(this, kUpdate, 1);
  (void)DdrFlush();
  (void)WriteRegister(this, 0x1F11, 2);
  (void)SetExpoTimeInternal(180);
  (void)SetTriggerSource(kSoftwareSource);
  (void)SendBulk(Pairs(kStartPulse, kTargetFpga));
  hr = WaitReady();
  if (FAILED(hr)) return hr;
  win::SleepMs(20);
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT Cm2819Driver::StartSensor() {
  HRESULT hr = S_OK;
  // StartCamera leaves the sensor in triggered readout with a 180 us exposure, so both the readout
  // and the exposure have to be set again here.
  if (m_trigger_mode.load() != 0) {
    hr = ReadoutSwitch(true);
    if (SUCCEEDED(hr)) hr = SetTriggerSource(m_trigger_source);
  } else {
    hr = ReadoutSwitch(false);
  }
  if (FAILED(hr)) return hr;
  (void)CallExpoProcBoth();
  (void)DdrFlush();
  return WriteRegister(this, 0xEE00, 1);
}

void Cm2819Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  win::SleepMs(10);
  // The new mode is taken from the member; the argument is the previous one and is not needed.
  switch (m_trigger_mode.load()) {
    case 0:
      (void)ReadoutSwitch(false);
      (void)WriteRegister(this, 0xEC29, 0);
      if (SUCCEEDED(WriteRegister(this, 0xEC50, 0))) (void)CallExpoProcBoth();  // sequencer off
      break;
    case 1:
      if (SUCCEEDED(ReadoutSwitch(true))) (void)SetTriggerSource(kSoftwareSource);
      break;
    default:
      if (SUCCEEDED(ReadoutSwitch(true))) (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load() != 0 ? 1 : 0);
      break;
  }
  (void)DdrFlush();
  (void)Pause(0);
  win::SleepMs(10);
}

HRESULT Cm2819Driver::SoftwareTrigger(uint16_t count) {
  // 0xFFFF returns to video readout, 0 restarts the triggered readout by going through video and
  // back while paused, and any other count is a burst length.
  if (count == 0xFFFF) return ReadoutSwitch(false);
  if (count == 0) {
    HRESULT hr = Pause(1);
    if (FAILED(hr)) return hr;
    win::SleepMs(10);
    if (FAILED(hr = ReadoutSwitch(false))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = ReadoutSwitch(true))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = Pause(0))) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  const HRESULT hr = SetBurstCount(count);
  if (FAILED(hr)) return hr;
  // With another trigger source only the burst count is set, and the pulse is left to that source.
  if (m_trigger_source == kSoftwareSource || m_mixed_trigger.load() != 0) {
    return SendBulk(Pairs(kTriggerPulse, kTargetFpga));
  }
  return S_OK;
}

HRESULT Cm2819Driver::StopCamera() {
  (void)WriteSonyI2C(this, kUpdate, 0);
  // Gives the sensor time to stop. The result is S_OK even if the write failed, so a stop never
  // reports an error to its caller.
  win::SleepMs(20);
  return S_OK;
}

}  // namespace ostrel::models::group2
