/*
 * Turns camera settings into lists of register writes and sends them. Free functions work out
 * exposure, line length, window and readout table from plain inputs without touching a camera; the
 * driver's methods collect those inputs from its state and send what comes back. A window change
 * stores the window, sends it and re-applies the speed, which sizes the frame memory and stores
 * the line length that the next exposure reads. The window must therefore be stored before the
 * speed is applied, and the line length before an exposure is computed.
 */
#include "models/group3/cm2905_driver.h"

#include <algorithm>
#include <array>
#include <span>

#include "base/usb/vendor_request.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "models/common/cm2807_driver.h"
#include "models/common/trigger_steps.h"
#include "models/common/cm2902_driver.h"
#include "models/common/frame_memory.h"
#include "models/common/tec_forms.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

constexpr HwTriple P2905(uint8_t page, uint8_t reg, uint8_t data) { return Cm2904Page(page, reg, data); }
constexpr HwTriple F2905(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
// A wait is a triple like the register writes, so a pause keeps its place in the list.
constexpr HwTriple W(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }

// The waits stand on both sides of the 0x1F08 write and their order matters. The zeros in page 0
// 0x40 to 0x43 overwrite the registers of the black-level list, so a level sent before this table
// does not outlast it.
constexpr HwTriple kStart2905[] = {W(50),           F2905(0x1F08, 1),     W(50),           P2905(0, 0x40, 0),   P2905(0, 0x41, 0),
                               P2905(0, 0x42, 0),   P2905(0, 0x43, 0),    P2905(0, 0x9E, 1),   P2905(0, 0x00, 0x04), P2905(0, 0x02, 0x10),
                               P2905(0, 0x05, 0x01), P2905(0, 0x4F, 0x08), P2905(1, 0x13, 0),   F2905(0x1F04, 0x009E)};
static_assert(std::size(kStart2905) == 14);

// The readout tables, in one order per kind: full resolution 158 bridged writes (page 0:
// 36, 1: 6, 2: 2, 3: 7, 4: 3, 5: 52, 6: 29, 7: 5, 10: 18), binned 163 (page 0: 38, 1: 9).
// Their opening rows (page 0 0x00-0x03, and 0x06, 0x16 in the binned ones) and closing
// rows (page 10 0x87, 0x88, 0x96) are the camera's; the rows between are placeholder
// trim writes into registers 0x60 and up of each page, clear of every register the
// driver writes itself. The 8-bit tables differ from the deep ones in 71 rows, the
// low-noise ones only in page 0 0x01. The simulator takes any value; replace the
// placeholders with the sensor maker's values when a real camera is at hand.
constexpr size_t kFullRows = 158;
// A head of 4, 32 rows in page 0, 6 in page 1, 113 from the runs and 3 closing rows make 158. The
// binned kind has a head of 6 and 9 rows in page 1, which makes 163.
constexpr size_t kBinnedRows = 163;
struct Run {
  uint8_t page, rows;
};
// The row counts are bounded by registers written elsewhere: 29 rows in page 6 end at 0x7C, below
// the conversion gain at 0x7F, and 15 in page 10 end at 0x6E, below the closing rows at 0x87.
constexpr Run kRuns2905[] = {{2, 2}, {3, 7}, {4, 3}, {5, 52}, {6, 29}, {7, 5}, {10, 15}};

// The index i runs through all blocks; it places each row and also seeds its data, so inserting a
// row early changes the data of those behind it. A row too many breaks constant evaluation and
// with it the build; a row too few leaves a zeroed triple at the end.
template <size_t N>
constexpr std::array<HwTriple, N> ModeTable2905(std::span<const HwTriple> head, uint8_t page1_rows, bool eight_bit) {
  std::array<HwTriple, N> t{};
  size_t i = 0;
  for (const HwTriple& h : head) t[i++] = h;
  const auto fill = [&](uint8_t page, uint8_t rows, uint8_t depth_rows) {
    for (uint8_t k = 0; k < rows; ++k, ++i) {
      uint8_t data = uint8_t((i * 23 + 11) & 0xFF);
      // XOR with a nonzero constant always changes the byte, so each such row counts as one
      // difference between the depths. Row 4 holds 4 * 23 + 11 = 0x67 and becomes 0x3D.
      if (eight_bit && k < depth_rows) data ^= 0x5A;
      t[i] = P2905(page, uint8_t(0x60 + k), data);
    }
  };
  fill(0, 32, 32);
  fill(1, page1_rows, 0);
  // The depth changes 32 rows in page 0, 30 in page 5 and 7 in page 6. With the mode byte in the
  // head and page 10 0x87 that is the 71 asserted below.
  for (const Run& run : kRuns2905) fill(run.page, run.rows, run.page == 5 ? 30 : run.page == 6 ? 7 : 0);
  t[i++] = P2905(10, 0x87, eight_bit ? 0x05 : 0x11);
  t[i++] = P2905(10, 0x88, 0x03);
  t[i++] = P2905(10, 0x96, 0x01);
  return t;
}

constexpr std::array<HwTriple, 4> FullHead(bool eight_bit, bool low_noise) {
  return {P2905(0, 0x00, 0x04), P2905(0, 0x01, uint8_t((eight_bit ? 0x80 : 0x00) | (low_noise ? 1 : 0))), P2905(0, 0x02, 0x10),
          P2905(0, 0x03, 0x00)};
}
// The window list writes 0x06 again, so `start` holds until the next window is sent.
constexpr std::array<HwTriple, 6> BinnedHead(uint8_t mode, uint8_t start, uint8_t step) {
  return {P2905(0, 0x00, 0x04), P2905(0, 0x01, mode), P2905(0, 0x02, 0x10), P2905(0, 0x03, 0x00), P2905(0, 0x06, start), P2905(0, 0x16, step)};
}
constexpr auto kHeadDeep = FullHead(false, false);
constexpr auto kHead8 = FullHead(true, false);
constexpr auto kHeadDeepLn = FullHead(false, true);
constexpr auto kHead8Ln = FullHead(true, true);
constexpr auto kHead2 = BinnedHead(0x85, 0x1D, 0x02);
constexpr auto kHead3 = BinnedHead(0x89, 0x27, 0x03);
constexpr auto kFullDeep2905 = ModeTable2905<kFullRows>(kHeadDeep, 6, false);
constexpr auto kFull82905 = ModeTable2905<kFullRows>(kHead8, 6, true);
constexpr auto kFullDeepLn = ModeTable2905<kFullRows>(kHeadDeepLn, 6, false);
constexpr auto kFull8Ln = ModeTable2905<kFullRows>(kHead8Ln, 6, true);
// Each binned readout has one table, built in the 8-bit form, for both depths. There the depth
// shows in 0x0200, 0x1A00 and the line length instead.
constexpr auto kBinned22905 = ModeTable2905<kBinnedRows>(kHead2, 9, true);
constexpr auto kBinned32905 = ModeTable2905<kBinnedRows>(kHead3, 9, true);

template <size_t N>
constexpr size_t Differing2905(const std::array<HwTriple, N>& a, const std::array<HwTriple, N>& b) {
  size_t n = 0;
  for (size_t i = 0; i < N; ++i) n += a[i] == b[i] ? 0 : 1;
  return n;
}
static_assert(Differing2905(kFullDeep2905, kFull82905) == 71 && Differing2905(kFullDeepLn, kFull8Ln) == 71);
static_assert(Differing2905(kFullDeep2905, kFullDeepLn) == 1 && Differing2905(kFull82905, kFull8Ln) == 1);
// The three rows are the head's mode byte, 0x06 and 0x16; everything behind the head must stay
// equal.
static_assert(Differing2905(kBinned22905, kBinned32905) == 3);
// Pins the first closing row at index 155, so a full table whose blocks add up to fewer rows fails
// here.
static_assert(kFullDeep2905[kFullRows - 3] == P2905(10, 0x87, 0x11) && kFull82905[kFullRows - 3] == P2905(10, 0x87, 0x05));

// ---- Frame values ----------------------------------------------------------------------

constexpr OpenForm kOpen2905{.chip_reg = 0xFFFF, .mismatch_pause_ms = 30};
constexpr VersionedTrailer kFooter2905[] = {
    {0, {.length = 68, .counter_at = 48, .stamp_at = 56, .divisor = 180.0, .extra32_at = 32, .extra64_at = 40}}};
constexpr UsbConstants kUsb2905 = UsbConstantsOf(SensorBase::kSonyCmos);

}  // namespace

const Cm2905Row kCM2905 = {.frame = {.label = "CM2905",
                                     .subsystem = 29,
                                     .pids = {0x152D, 0x152E},
                                     .base = SensorBase::kSonyCmos,
                                     .io = IoMixin::kIoUsb,
                                     .io_clock = 50.0,
                                     .usb = kUsb2905,
                                     .chip_id = 0x1291,
                                     .open = &kOpen2905,
                                     .trailer = kFooter2905,
                                     .stop_form = kOwnForm,
                                     .caps = 0x30000003,
                                     .ring_bytes = 512000000}};

// ---- Arithmetic ----------------------------------------------------------------------

Cm2904ExposureResult Cm2905Exposure(Cm2904ExposureInputs in, uint32_t time_us) {
  // No frame-rate control: the frame is the window height + 60 lines.
  in.precise = 0;
  // A window of 6380 lines gives 6440. This is a lower bound: an exposure of more lines still
  // lengthens the frame.
  in.min_frame = in.window_height + 60;
  return BridgedExposure(kCm2905Exposure, in, time_us);
}

uint32_t Cm2905LineLength(const Cm2905SpeedInputs& in, uint16_t level) {
  // [level 0, 1, 2+][usb3][mode 0, 1, 2][deep]; the low-noise full-resolution values apart.
  constexpr uint32_t kBase[3][2][3][2] = {
      {{{29500, 59000}, {9600, 19200}, {6250, 12500}}, {{3600, 7200}, {2400, 4800}, {1200, 2200}}},
      {{{19000, 38000}, {6400, 12800}, {4150, 8300}}, {{2400, 4800}, {1700, 3400}, {800, 1600}}},
      {{{14400, 28800}, {4712, 9424}, {2952, 5904}}, {{1800, 3600}, {1180, 2360}, {600, 1100}}}};
  constexpr uint32_t kLowNoiseDeep[3] = {12000, 9000, 5800};
  // Levels above 2 use the last row and resolutions above 2 use mode 2, so neither index can leave
  // the table.
  const size_t l = std::min<uint16_t>(level, 2);
  const size_t mode = in.resolution < 3 ? in.resolution : 2;
  uint32_t e = kBase[l][in.usb3 ? 1 : 0][mode][in.deep ? 1 : 0];
  // USB 2 and the 8-bit readout keep their ordinary base in low noise; for them the floor below is
  // what changes.
  if (in.usb3 && mode == 0 && in.deep && in.low_noise) e = kLowNoiseDeep[l];
  // Binned lengths are taken as they stand, whatever the window width.
  if (mode != 0) return e;
  const uint32_t floor = in.low_noise ? (in.deep ? 5630 : 1180) : (in.deep ? 2820 : 640);
  // Half the width at level 2 on USB 3 with 8 bits gives 32 + 4784 * 1800 / 9568 = 932, above the
  // floor of 640. A width of 1000 gives 220 and is raised to 640, as is a width of 0. Up to 9568
  // wide the largest result is 59032, which fits the 16-bit line register.
  return std::max<uint32_t>(32 + uint32_t(double(in.window_width) * e / 9568.0), floor);
}

HwList Cm2905WindowList(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool low_noise) {
  // Cutting the inputs to 16 bits first keeps the sums and 3 * y + 27 below from overflowing.
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint32_t height = h + 10;
  HwList l;
  if (resolution == 0) {
    const uint32_t start = y + 25;
    const uint32_t width = w + 40;
    // The sensor takes x in steps of 16, split over 0xA6 and 0xA7, and the low four bits are
    // dropped: 100 becomes 6, which is column 96. Low noise alters nothing here but the last
    // value.
    return l.Add(P2905(0, 0xA5, 0x01))
        .Add(P2905(1, 0x87, 0x04))
        .Add(P2905(0, 0xA6, uint8_t((x >> 4) & 0xFF)))
        .Add(P2905(0, 0xA7, uint8_t((x >> 12) & 0x03)))
        .Add(P2905(1, 0x8C, uint8_t(width & 0xFF)))
        .Add(P2905(1, 0x8D, uint8_t((width >> 8) & 0x7F)))
        .Add(P2905(0, 0x06, uint8_t(start & 0xFF)))
        .Add(P2905(0, 0x07, uint8_t((start >> 8) & 0x3F)))
        .Add(P2905(0, 0x08, uint8_t(height & 0xFF)))
        .Add(P2905(0, 0x09, uint8_t((height >> 8) & 0x3F)))
        .Fpga(0x0800, w >> 2)
        .Fpga(0x0900, h)
        .Fpga(0x0A00, 6)
        .Fpga(0x0B00, low_noise ? 45 : 47);
  }
  const bool two = resolution == 1;
  // y counts binned lines, so it is scaled back to sensor lines before the offset is added: y =
  // 100 starts at 225 in 2 x 2 and at 327 in 3 x 3.
  const uint32_t start = two ? 2 * y + 25 : 3 * y + 27;
  // No sensor register takes x or the width in the binned forms. x goes into 0x0A00 instead: 32 in
  // 2 x 2 gives (32 + 12) / 4 = 11.
  return l.Add(P2905(0, 0xA5, 0x00))
      .Add(P2905(1, 0x87, 0x00))
      .Add(P2905(0, 0x06, uint8_t(start & 0xFF)))
      .Add(P2905(0, 0x07, uint8_t((start >> 8) & 0x3F)))
      .Add(P2905(0, 0x08, uint8_t(height & 0xFF)))
      .Add(P2905(0, 0x09, uint8_t((height >> 8) & 0x3F)))
      .Fpga(0x0800, w >> 2)
      .Fpga(0x0900, h)
      .Fpga(0x0A00, two ? (x + 12) >> 2 : (x + 8) >> 2)
      .Fpga(0x0B00, two ? 29 : 25);
}

const BridgedModeTables kCm2905ModeTables{.binned2 = kBinned22905,
                                          .binned3 = kBinned32905,
                                          .full8 = kFull82905,
                                          .full8_low_noise = kFull8Ln,
                                          .full_deep = kFullDeep2905,
                                          .full_deep_low_noise = kFullDeepLn};

std::span<const HwTriple> Cm2905ModeTable(uint8_t resolution, bool deep, bool low_noise) {
  return kCm2905ModeTables.Select(resolution, deep, low_noise);
}

// ---- Driver --------------------------------------------------------------------------

Cm2905Driver::Cm2905Driver(const Cm2905Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : BridgedDriver<Cm2905Driver>(row.frame, model, config, path), PlUsb<Cm2905Driver>(model, config) {
  // The pipeline base gets a pointer to this very object, so it holds for this object's lifetime
  // only.
  PlBase::m_sensor = this;
}

Cm2905Driver::~Cm2905Driver() = default;

// The frame-rate input and the minimum frame are left out because Cm2905Exposure sets both itself.
Cm2904ExposureInputs Cm2905Driver::Inputs() const {
  return {.line_length = line_length(),
          .window_height = m_window_height,
          .resolution = m_resolution,
          .low_noise = PlbIsLowNoise()};
}

// ---- Start, stop -----------------------------------------------------------------------

HRESULT Cm2905Driver::StartCamera(uint8_t resolution) {
  // Must come before m_resolution is copied, so that m_resolution_link matches the value this step
  // leaves.
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensorWith(kStart2905);
}

// With a trigger, the source is written only after the trigger enable succeeded, and the result
// returned is that of the 0xEE00 write. Without one, a failed 0x0100 write returns early and
// 0xEE00 is not written.
HRESULT Cm2905Driver::StartSensor() {
  if (Trigger()) {
    if (SUCCEEDED(group2::TriggerEnableBody(*this, true))) (void)WriteTriggerSource(m_trigger_source);
  } else {
    const HRESULT hr = WriteRegister(this, 0x0100, 0xFFFF);
    if (FAILED(hr)) return hr;
  }
  return WriteRegister(this, 0xEE00, 1);
}

// ---- Exposure, gain, speed -------------------------------------------------------------

HRESULT Cm2905Driver::SetExpoTimeInternal(uint32_t time) {
  // The counts fit the window height and line length stored at this moment. While the line length
  // is still 0, the exposure comes out as the minimum of 2 lines.
  return Send(Cm2905Exposure(Inputs(), time).list);
}

HRESULT Cm2905Driver::SetExpoGainInternal(uint16_t gain) {
  return Send(Cm2905GainList(gain));
}

// Takes the window from the members, so they must be current. The level is written out on each
// call, whatever `force` says.
HRESULT Cm2905Driver::SetSpeedInternal(uint16_t level, bool /*force*/) {
  ConfigDdrFrames(m_window_width, m_window_height, true);  // one burst of its eight triples
  const bool deep = Deep();
  const uint32_t line = Cm2905LineLength(
      {.usb3 = Usb3(), .resolution = m_resolution, .deep = deep, .low_noise = PlbIsLowNoise(), .window_width = m_window_width},
      level);
  // Inputs() reads this value for the next exposure, so it has to equal what goes into 0x0700.
  m_line_length.store(line, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x0700, uint16_t(line));
  return WriteRegister(this, 0x1A00, deep ? 8192 : 1024);
}

// The argument is not used: the depth comes from Deep(), so the pixel format must already be in
// place. The full-resolution table depends on the depth and is written first; the binned ones do
// not and are left alone.
void Cm2905Driver::SetHighBitDepth(bool /*deep*/) {
  if (m_resolution == 0) WriteModeTable();
  (void)WriteRegister(this, 0x0200, Deep() ? 1 : 0);
  const RoiRect r = FullOrRegion(Roi());
  SetSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
  ConfigDdrFrames(m_window_width, m_window_height, true);
  (void)SetSpeed(m_speed, true);
}

HRESULT Cm2905Driver::SetLowNoiseInternal(int32_t /*on*/) {
  // Table, window list and line length depend on low noise at full resolution alone, so the binned
  // readouts have nothing to rewrite.
  if (m_resolution != 0) return S_OK;
  (void)Send(HwList().Append(Cm2905ModeTable(0, Deep(), PlbIsLowNoise())));
  // Sends the stored window again because 0x0B00 is 45 in low noise and 47 otherwise.
  SetSensorWindow(m_window_width, m_window_height, m_window_x, m_window_y);
  (void)SetSpeed(m_speed, true);
  return S_OK;
}

// The register lies behind the last page 6 row of the readout tables, so rewriting a table leaves
// the setting in place.
HRESULT Cm2905Driver::SetConversionGain(int32_t gain) {
  return Send(HwList().Add(P2905(6, 0x7F, gain != 0 ? 0x00 : 0x22)));
}

// The level is encoded for the depth in force at the call and cut to 16 bits.
HRESULT Cm2905Driver::SetBlackLevel(int32_t level) {
  return Send(Cm2905BlackLevelList(uint16_t(level), Deep()));
}

// ---- Region ----------------------------------------------------------------------------

void Cm2905Driver::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = FullOrRegion(rect);
  SetSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// The members are stored before SetSpeed runs, because SetSpeedInternal sizes the frame memory and
// the line from them; the other order would apply the previous window.
void Cm2905Driver::SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_width = w & 0xFFFF;
  m_window_height = h & 0xFFFF;
  m_window_x = x & 0xFFFF;
  m_window_y = y & 0xFFFF;
  (void)Send(Cm2905WindowList(m_resolution, w, h, x, y, PlbIsLowNoise()));
  (void)SetSpeed(m_speed, true);
}

// ---- Cooling ---------------------------------------------------------------------------

int32_t Cm2905Driver::GetTecVoltage() {
  return ReadCoolerValue(Port(), m_cooler_on, cooler_reg::kCoolerValue);
}

HRESULT Cm2905Driver::SetHeat(int32_t level) {
  constexpr CoolerRow kHeater{.heater_level4 = 50};
  // The qualified name is needed: inside the class, plain SetHeat finds this method. Switching
  // off, level 0, reports S_OK even if the write failed.
  const HRESULT hr = ostrel::SetHeat(Port(), level, kHeater);
  return level == 0 ? S_OK : hr;
}

HRESULT Cm2905Driver::SetTecEnable(int32_t on) {
  return SetTecPaused(Port(), m_cooler_on, on != 0, kTecPauses10);
}

// The cooler state is passed along because the fan affects it: at speed 0 the cooler goes off too.
HRESULT Cm2905Driver::SetFanSpeed(int32_t speed) {
  return SetFanPaused(Port(), m_cooler_on, speed, kTecPauses10);
}

}  // namespace ostrel::models::group3
