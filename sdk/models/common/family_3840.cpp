/*
 * Runs the TB20 row with its 3840 x 2160 full and 1920 x 1080 binned readout. Free functions turn
 * exposure time, speed and region into register lists without touching the camera, and the class
 * sends them, sensor rows over the sensor bus and the others as camera registers. Index() picks
 * the readout throughout. The window and line length are kept in atomics: a new window must be
 * stored before the speed is set, because packing reads it, and the line length before an exposure
 * is worked out. Starting, switching a still and setting a region all pass through SetWindow3840.
 */
#include "models/common/family_3840.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a10.h"
#include "models/common/group_b_frame_rows.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

constexpr uint16_t kFrames3840 = 0x0A00;  // 0 stops, n frames, 0xFFFF runs

// ---- Sensor lists ----
// Their telling rows are the cameras' (the start list's 0x311C by readout and its closing
// 10 ms, the mode lists' leading 0x301C); the other rows are sensor trim settings not
// known here: placeholder values at addresses no operation of the driver writes (0x3100
// to 0x3130, 0x3324 to 0x36A4, 0x3200 on). Replace them with the sensor maker's settings
// when a real camera is at hand; the simulator takes any value.
constexpr uint8_t Placeholder3840(uint16_t reg) { return uint8_t((reg * 29u + 0x0B) & 0xFF); }

// Thirteen register and value pairs plus a closing pause pair make the 28 words. The special
// register 0x311C is reached at k = 7, since 0x3100 + 4 x 7 = 0x311C.
constexpr std::array<uint16_t, 28> BuildStart3840(uint8_t index) {
  std::array<uint16_t, 28> t{};
  size_t i = 0;
  for (uint16_t k = 0; k < 13; ++k) {
    const uint16_t reg = uint16_t(0x3100 + 4 * k);
    t[i++] = reg;
    t[i++] = reg == 0x311C ? (index == 0 ? 0xC0 : 0x9B) : Placeholder3840(reg);
  }
  t[i++] = 0xFFFF;
  t[i++] = 10;
  return t;
}
constexpr auto kStartFull3840 = BuildStart3840(0);
constexpr auto kStartBinned3840 = BuildStart3840(1);

constexpr std::array<uint16_t, 54> BuildCommon3840() {
  std::array<uint16_t, 54> t{};
  for (uint16_t k = 0; k < 27; ++k) {
    // The steps of 0x22 end at 0x3676 for k = 25; the last register lies off that grid and is
    // named on its own.
    const uint16_t reg = k == 26 ? 0x36A4 : uint16_t(0x3324 + 0x22 * k);
    t[2 * k] = reg;
    t[2 * k + 1] = Placeholder3840(reg);
  }
  return t;
}
constexpr auto kCommon3840 = BuildCommon3840();
static_assert(kCommon3840[0] == 0x3324 && kCommon3840[52] == 0x36A4);

// Rows counts pairs, so 37 rows make 74 words. Row 0 is the mode byte, which is why the loop
// starts at 1 and its first register is 0x3202.
template <size_t Rows>
constexpr std::array<uint16_t, 2 * Rows> BuildMode3840(uint8_t mode_byte, uint8_t salt) {
  std::array<uint16_t, 2 * Rows> t{};
  t[0] = 0x301C;
  t[1] = mode_byte;
  for (uint16_t k = 1; k < Rows; ++k) {
    const uint16_t reg = uint16_t(0x3200 + 2 * k);
    t[2 * k] = reg;
    t[2 * k + 1] = uint8_t(Placeholder3840(reg) ^ salt);
  }
  return t;
}
constexpr auto kModeFull3840 = BuildMode3840<37>(0x04, 0x00);
constexpr auto kModeBinned3840 = BuildMode3840<40>(0x00, 0x5A);

// The rows of a list one request each: sensor rows through the sensor bus, camera rows
// as registers; results not looked at.
void Play3840(CUsb* usb, const HwList& list) {
  for (const HwTriple& t : list.triples()) {
    if (t.target == kTargetFpga) {
      (void)WriteRegister(usb, t.reg, t.value);
    } else {
      (void)WriteSonyI2C(usb, t.reg, t.value);
    }
  }
}

HRESULT SonyPairs(CUsb* usb, std::span<const uint16_t> pairs) {
  // The length passed on is the number of words, not of pairs: three rows count as 6.
  return WriteSonyI2CList(usb, pairs.data(), uint32_t(pairs.size()));
}

// The target of each row is dropped here, so a mixed list must be split first, as SetWindow3840
// does; a camera row would otherwise go to the sensor bus.
std::vector<uint16_t> PairsOf(const HwList& list) {
  std::vector<uint16_t> pairs;
  for (const HwTriple& t : list.triples()) pairs.insert(pairs.end(), {t.reg, t.value});
  return pairs;
}

}  // namespace

// Both lookups must find TB20: the frame row is dereferenced here and the board row in the
// constructor.
const Sensor3840Row kTB20{.frame = *FrameRowOf("TB20"), .board = BoardControlRowOf("TB20")};

// ---- Arithmetic ---------------------------------------------------------------------------

std::span<const uint16_t> StartList3840(uint8_t index) {
  if (index == 0) return kStartFull3840;
  if (index == 1) return kStartBinned3840;
  // An index other than 0 or 1 gives an empty list, while ModeList3840 takes any index but 0 as
  // binned.
  return {};
}

std::span<const uint16_t> CommonList3840() { return kCommon3840; }

std::span<const uint16_t> ModeList3840(uint8_t index) {
  if (index == 0) return kModeFull3840;
  return kModeBinned3840;
}

uint32_t LineLength3840(uint16_t speed, uint8_t index, bool deep, bool usb3) {
  // USB 3 index 0 deep, index 0 8-bit, index 1; USB 2 index 0, index 1.
  constexpr uint16_t kLines[5][5] = {{3072, 1536, 760, 15360, 6000},
                                     {1536, 768, 512, 7680, 3000},
                                     {1020, 510, 380, 5100, 1500},
                                     {768, 384, 310, 3840, 1036},
                                     {716, 358, 256, 3580, 900}};
  // Speeds past the table, 5 and up, get this line length.
  uint32_t l = 500;
  if (speed < 5) {
    const uint16_t* row = kLines[speed];
    l = usb3 ? (index == 0 ? row[deep ? 0 : 1] : row[2]) : (index == 0 ? row[3] : row[4]);
  }
  // The USB 2 columns hold 8-bit values, so depth doubles them: speed 0 in the full readout goes
  // from 15360 to 30720. On USB 3 the full readout has a column for each depth, and the binned one
  // uses the same value for both.
  return !usb3 && deep ? 2 * l : l;
}

// The frame is v lines long and the shutter opens after v - lines of them. A full window of 2160
// gives v = 2250, so 1000 lines mean a shutter of 1250; 3000 lines do not fit and stretch the
// frame to 3006 with the shutter at 6.
Exposure3840 ExposureOf3840(uint32_t time_us, uint32_t line_length, uint32_t window_height, uint8_t index) {
  Exposure3840 x;
  const double ticks = time_us * kExposureClock3840;
  x.ticks = TicksOf(time_us, kExposureClock3840);
  // No line length yet counts one line, as a count past 32 bits does.
  const double lines = line_length == 0 ? 0 : std::trunc(ticks / line_length + 0.5);
  x.lines = std::max<uint32_t>(lines > 4294967295.0 ? 0 : uint32_t(lines), 1);
  // The full readout follows the window height, so a smaller region allows a shorter frame. The
  // binned one stays at 2250 whatever the region.
  uint32_t v = index == 1 ? 2250 : window_height + 90;
  // Widened to 64 bits because lines + 6 could wrap near the top of 32 bits and make a very long
  // exposure look short.
  if (uint64_t(x.lines) + 6 < v) {
    x.shutter = v - x.lines;
  } else {
    x.shutter = 6;
    // Holds the frame at the 32-bit maximum. 0xFFFFFFF9 is the first count for which adding 6
    // reaches it.
    v = x.lines >= 0xFFFFFFF9u ? 0xFFFFFFFFu : x.lines + 6;
  }
  x.frame = v;
  const uint32_t s = x.shutter;
  // The shutter is cut into 8, 8 and 4 bits, low part first, and the rows stand between 0x3001 set
  // to 1 and set back to 0.
  x.sensor.Sensor(0x3001, 1).Sensor(0x3050, s & 0xFF).Sensor(0x3051, (s >> 8) & 0xFF).Sensor(0x3052, (s >> 16) & 0x0F);
  x.sensor.Sensor(0x3001, 0);
  // The exposure registers hold 32 bits: an exposure past them saturates, never wraps.
  const TickWords e = SplitTicks(x.ticks, TickWidth::k32);
  x.camera.Fpga(0x4000, v >> 16).Fpga(0x5000, v & 0xFFFF).Fpga(0xEC05, e.high).Fpga(0xEC06, e.low);
  return x;
}

RoiRect AlignRoi3840(const RoiRect& rect, uint8_t index) {
  const bool full = index == 0;
  // The smallest region lies on the grid itself, 312 = 13 x 24 and 372 = 93 x 4, so growing to it
  // needs no further rounding. The binned readout sets snap_only.
  const RoiGrid grid{.column_step = 24, .row_step = 4, .min_width = 312, .min_height = 372, .snap_only = !full};
  return AlignRegion(rect, grid, full ? 3840 : 1920, full ? 2160 : 1080);
}

HwList WindowList3840(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index, uint16_t version) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  HwList l;
  // In the full readout the sensor does the cropping and sends 48 more columns and rows than
  // asked: 3840 + 48 = 3888 goes out as 0x30 and 0x0F. The camera then cuts at fixed offsets,
  // which depend on the version and not on x and y.
  if (index == 0) {
    l.Sensor(0x303C, x & 0xFF).Sensor(0x303D, (x >> 8) & 0x1F).Sensor(0x303E, (w + 48) & 0xFF);
    l.Sensor(0x303F, ((w + 48) >> 8) & 0x1F).Sensor(0x3044, y & 0xFF).Sensor(0x3045, (y >> 8) & 0x1F);
    l.Sensor(0x3046, (h + 48) & 0xFF).Sensor(0x3047, ((h + 48) >> 8) & 0x1F);
    const bool early = version < 2;
    return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, early ? 1 : 8).Fpga(0xA800, early ? 14 : 12);
  }
  // In the binned readout no sensor row is written and the camera crops by itself, so x and y
  // appear here: x = 24 gives 28 / 4 = 7, and y = 0 gives 6.
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, (x + 4) / 4).Fpga(0xA800, y + 6);
}

// ---- Driver -------------------------------------------------------------------------------

CTb3840::CTb3840(const Sensor3840Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, kExposureClock3840, model, config, path) {}

CTb3840::~CTb3840() = default;

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CTb3840::InitSensor() {
  win::SleepMs(100);
  HRESULT hr = WriteRegister(this, 0x2000, 0);
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  if (FAILED(hr = SonyPairs(this, StartList3840(Index())))) return hr;
  if (FAILED(hr = SonyPairs(this, CommonList3840()))) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  WriteModeTable3840();
  // 0x3000 at 0 takes the sensor out of standby, so these rows come after the tables, and the
  // closing pause gives it 20 ms.
  const uint16_t closing[] = {0x30DC, 0x0F, 0x30DD, 0x00, 0x3000, 0x00, 0xFFFF, 20};
  if (FAILED(hr = SonyPairs(this, closing))) return hr;
  return InitIspOfConfig(2, 2);
}

void CTb3840::ShutdownCamera() {
  (void)WriteSonyI2C(this, 0x3000, 0x01);  // standby
  win::SleepMs(20);
}

HRESULT CTb3840::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // Stored before WriteModeTable3840 runs, which asks Index() for the readout. The frames are then
  // stopped and the sensor put in standby before its tables change, and the frame counter is
  // opened last.
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, kFrames3840, 0);
  (void)WriteSonyI2C(this, 0x3000, 0x01);
  win::SleepMs(20);
  WriteModeTable3840();
  (void)CallExpoProcGain();
  win::SleepMs(25);
  (void)WriteSonyI2C(this, 0x3000, 0x00);
  win::SleepMs(20);
  return WriteRegister(this, kFrames3840, 0xFFFF);
}

// ---- Mode, window, packing, speed, depth ------------------------------------------------------

// Its lists report nothing: a refused row ends the list.
void CTb3840::WriteModeTable3840() {
  const uint8_t index = Index() == 0 ? 0 : 1;
  (void)SonyPairs(this, ModeList3840(index));
  (void)WriteRegister(this, 0x2000, index);
  // The window goes back to the full frame of the readout, so a region set earlier has to be
  // written again after a mode change.
  SetWindow3840(index == 0 ? 3840 : 1920, index == 0 ? 2160 : 1080, 0, 0);
}

HRESULT CTb3840::SetWindow3840(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Both sizes are stored before the SetSpeed call at the end, since packing and exposure read
  // them from here.
  m_window_w.store(w & 0xFFFF, std::memory_order_relaxed);
  m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  const HwList l = WindowList3840(w, h, x, y, Index(), m_version);
  HwList sensor, camera;
  // Splits the list by target and keeps the order within each part. The sensor part goes out as
  // one list ahead of the camera part; it is empty in the binned readout and is then not sent.
  for (const HwTriple& t : l.triples()) (t.target == kTargetFpga ? camera : sensor).Add(t);
  const std::vector<uint16_t> pairs = PairsOf(sensor);
  if (!pairs.empty()) (void)SonyPairs(this, pairs);
  Play3840(this, camera);
  // The line length and the exposure follow the new window.
  return SetSpeed(m_speed, true);
}

HRESULT CTb3840::SetPacking3840(uint32_t w, uint32_t h) {
  w &= 0xFFFF, h &= 0xFFFF;
  const bool deep = PlbIsHighDepth();
  // Splits the row into blocks of 512 pixels, or 256 deep, and a remainder in units of 8 or 4
  // pixels. At 3840 in 8 bits b is 7 and r is 32, as 7 x 512 + 32 x 8 = 3840; deep it is 15 with
  // nothing over.
  const uint32_t r = deep ? (w >> 2) & 0x3F : (w >> 3) & 0x3F;
  uint32_t b = deep ? w >> 8 : w >> 9;
  (void)WriteRegister(this, 0x5A00, uint16_t(r * 256 + b));
  // A started block counts as a whole one in the total, but only after 0x5A00 has been sent with
  // the full blocks. For 3840 x 2160 in 8 bits the total is 8 x 2160 = 17280.
  if (r != 0) ++b;
  (void)WriteRegister(this, 0x5C00, uint16_t(b * h));
  return WriteRegister(this, 0x5E00, uint16_t((b * h) >> 16));
}

HRESULT CTb3840::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)SetPacking3840(window_width(), window_height());
  const uint32_t l = LineLength3840(level, Index(), PlbIsHighDepth(), Usb3());
  // Exposures turn time into lines with this value, so one sent before the change no longer fits
  // and has to be sent again.
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x8000, uint16_t(l));
  return WriteRegister(this, 0x1D00, 3000);
}

void CTb3840::SetHighBitDepth(bool deep) {
  LegacyHeldDepth3840(*this, deep);
}

// ---- Exposure, gain ---------------------------------------------------------------------

HRESULT CTb3840::SendExposure(const Exposure3840& x) {
  const std::vector<uint16_t> sensor = PairsOf(x.sensor);
  HRESULT hr = SonyPairs(this, sensor);
  // The camera words are held back if the sensor refused its part, so the camera is not given a
  // frame length that the sensor does not have.
  if (FAILED(hr)) return hr;
  return SendPairs(x.camera);
}

// The result depends on the stored line length and window as much as on the time, so the same time
// must be sent again after either changes.
HRESULT CTb3840::SetExpoTimeInternal(uint32_t time) {
  return SendExposure(ExposureOf3840(time, line_length(), window_height(), Index()));
}

HRESULT CTb3840::SetExpoGainInternal(uint16_t gain) {
  const uint16_t code = GainCodeOf(kThirdDbGain, gain);
  // The code is cut into a low byte and three high bits, 11 bits in all, between the same 0x3001
  // rows as the shutter.
  const uint16_t pairs[] = {0x3001, 1, 0x3084, uint16_t(code & 0xFF), 0x3085, uint16_t((code >> 8) & 0x07), 0x3001, 0};
  return SonyPairs(this, pairs);
}

HRESULT CTb3840::SetConversionGain(int32_t gain) { return WriteSonyI2C(this, 0x3034, gain != 0 ? 1 : 0); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb3840::AlignRoi(const RoiRect& rect) { return AlignRoi3840(rect, Index()); }

// All zero, or a region outside the readout: the full frame. The full readout is
// mirrored, its x counted from the right.
void CTb3840::WriteRoiRegisters(const RoiRect& rect) {
  const bool full = Index() == 0;
  const RoiRect r = RegionOrFrame(rect, full ? 3840 : 1920, full ? 2160 : 1080);
  // The distance from the right edge: a region from 24 to 1224 starts at 3840 - 1224 = 2616, and
  // the full frame at 0.
  const uint32_t x = full ? 3840 - uint32_t(r.right) : uint32_t(r.left);
  (void)SetWindow3840(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), x, uint32_t(r.top));
}

// ---- Streaming and trigger -------------------------------------------------------------

HRESULT CTb3840::StartSensor() {
  HRESULT hr = S_OK;
  // In trigger mode the single short frame runs first, then CallExpoProcBoth brings back the
  // exposure in use, and the flush clears the frame memory before the stream is opened. Opening it
  // earlier could let the short frame through.
  if (Trigger()) {
    // One frame of 100 us first.
    (void)SendExposure(ExposureOf3840(100, line_length(), window_height(), Index()));
    (void)SendPairs(HwList().Fpga(kFrames3840, 0).Fpga(kFrames3840, 1).Fpga(kFrames3840, 0));
    (void)CallExpoProcBoth();
    win::SleepMs(5);
    if (FAILED(hr = DdrFlush())) return hr;
  } else {
    (void)WriteRegister(this, kFrames3840, 0xFFFF);
  }
  return WriteRegister(this, 0xEE00, 1);
}

void CTb3840::SetTriggerMode(uint8_t /*previous*/) {
  // Frames are stopped in either mode, and the second write is skipped if the stop was refused. In
  // trigger mode the counter then stays at 0 until SoftwareTrigger gives it a number.
  if (SUCCEEDED(WriteRegister(this, kFrames3840, 0))) (void)WriteRegister(this, kFrames3840, Trigger() ? 0 : 0xFFFF);
  win::SleepMs(20);
  (void)DdrFlush();
}

HRESULT CTb3840::SoftwareTrigger(uint16_t count) {
  // The 0 ends what is left of an earlier count before the new one is written. A count of 0
  // therefore just stops, and 0xFFFF runs on.
  const HRESULT hr = WriteRegister(this, kFrames3840, 0);
  if (FAILED(hr)) return hr;
  return WriteRegister(this, kFrames3840, count);
}

}  // namespace ostrel::models::cooled_b
