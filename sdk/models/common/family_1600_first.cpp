/*
 * Turns exposure, gain, window, line-length and trigger settings of a 1600 x 1100 sensor into
 * register lists and drives the camera with them. The free functions compute values and build
 * lists; the class takes a snapshot of its state through Timing(), calls them and passes the lists
 * to Send. The window height sets the minimum frame length and the bandwidth sets the line length,
 * and both feed the frame-rate bounds and the exposure, so a changed window needs SetBandwidth and
 * then a new exposure. Changing the trigger mode pauses the stream and flushes the frame memory
 * before it runs again.
 */
#include "models/common/family_1600_first.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/group_b_frame_rows.h"
#include "models/common/group_c_bodies.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

// ---- The start-up table ------------------------------------------------------------------

struct Write1600 {
  uint16_t page_address;  // page << 8 | address
  uint8_t data;
};
constexpr uint8_t PageOf(const Write1600& w) { return uint8_t(w.page_address >> 8); }
constexpr uint8_t AddressOf(const Write1600& w) { return uint8_t(w.page_address); }

// The camera's own rows, as the camera needs them; the other rows of each page are
// placeholder trims at addresses 0x11 + 8 k (none of them a register the driver writes
// elsewhere), to be replaced with the sensor maker's settings when a camera is at hand.
// The simulator takes any value.
constexpr Write1600 kTelling1600[] = {{0x0400, 0x05}, {0x1703, 0x0F}, {0x0205, 0x55}, {0x1106, 0xF1},
                                      {0x0808, 0x4A}, {0x10F5, 0x00}, {0x13F6, 0x00}, {0x13F8, 0xFB}};
// How many rows a page has in the finished table, its rows from kTelling1600 included.
struct PageCount1600First {
  uint8_t page;
  uint8_t writes;
};
constexpr PageCount1600First kPages1600[] = {{0x02, 10}, {0x04, 1},  {0x05, 8},  {0x06, 5},  {0x07, 8},
                                    {0x08, 20}, {0x10, 16}, {0x11, 11}, {0x12, 10}, {0x13, 10},
                                    {0x14, 10}, {0x16, 20}, {0x17, 6},  {0x18, 16}, {0x19, 13}};
// Must equal the sum of the counts in kPages1600. A larger sum would index past the array, which a
// constant expression rejects; a smaller one leaves zero rows that sort to the front and fail the
// check on the first entry.
constexpr size_t kStartupWrites = 164;

// Runs at compile time. For each page it takes the fixed rows first, fills up to the page's count
// with generated ones, then puts the whole table into sending order.
constexpr std::array<Write1600, kStartupWrites> BuildStartup() {
  std::array<Write1600, kStartupWrites> t{};
  size_t n = 0;
  for (const PageCount1600First& p : kPages1600) {
    size_t own = 0;
    for (const Write1600& w : kTelling1600) {
      if (PageOf(w) == p.page) t[n++] = w, ++own;
    }
    // The first generated rows of page 0x05 are 0x0511 = 0x50 and 0x0519 = 0x57. The address is
    // ORed into the page word, so a page can take at most 30 generated rows; at k = 30 the address
    // would reach 0x101 and spill into the page byte.
    for (size_t k = 0; own + k < p.writes; ++k) {
      t[n++] = {uint16_t(p.page << 8 | (0x11 + 8 * k)), uint8_t((p.page * 16 + k * 7) & 0xFF)};
    }
  }
  // Address is the main key and page only breaks ties, so the pages are interleaved: 04:00, 17:03,
  // 02:05, 11:06, 08:08 and so on.
  std::sort(t.begin(), t.end(), [](const Write1600& a, const Write1600& b) {
    return AddressOf(a) != AddressOf(b) ? AddressOf(a) < AddressOf(b) : PageOf(a) < PageOf(b);
  });
  return t;
}
constexpr auto kStartup1600 = BuildStartup();
// Spot checks of the order at both ends; they fail if a count, a fixed row or the sort rule
// changes the layout.
static_assert(kStartup1600[0].page_address == 0x0400 && kStartup1600[4].page_address == 0x0808);
static_assert(kStartup1600[kStartupWrites - 1].page_address == 0x13F8 &&
              kStartup1600[kStartupWrites - 3].page_address == 0x10F5);

// The registers the operations set, which the start-up table leaves alone.
constexpr bool Reserved1600(uint16_t pa) {
  const uint8_t page = uint8_t(pa >> 8);
  const uint8_t a = uint8_t(pa);
  if (page == 0x02) return a == 0x00 || a == 0x0C || a == 0x34 || (a >= 0xD4 && a <= 0xD9);
  if (page == 0x04) return a == 0x30 || (a >= 0x40 && a <= 0x42);
  if (page == 0x07) return a == 0x10 || a == 0x14 || a == 0x15;
  return page == 0x03 || (page == 0x06 && a == 0x00);
}
// Stops the build if a changed count or address makes a start-up row land on a register that the
// operations own.
static_assert(std::none_of(kStartup1600.begin(), kStartup1600.end(),
                           [](const Write1600& w) { return Reserved1600(w.page_address); }));

// Sensor 02:34, the hold that makes a group of writes take effect together.
HwList& Hold1600First(HwList& l, bool on) { return Sensor1600(l, 0x0234, on ? 0x01 : 0x00); }

}  // namespace

// ---- Rows ------------------------------------------------------------------------------

const Sensor1600Row kTB03{.frame = *FrameRowOf("TB03"), .board = BoardControlRowOf("TB03"), .colour = false};
const Sensor1600Row kTB04{.frame = *FrameRowOf("TB04"), .board = BoardControlRowOf("TB04"), .colour = true};

// ---- Arithmetic ---------------------------------------------------------------------------

HwList& Sensor1600(HwList& list, uint16_t page_address, uint8_t data) {
  return cooled_a::SensorByte(list, page_address, data);
}

const HwList& StartupTable1600() {
  // Built once, on the first call, and shared by reference afterwards.
  static const HwList table = [] {
    HwList l;
    for (const Write1600& w : kStartup1600) Sensor1600(l, w.page_address, w.data);
    l.Wait(5);
    return l;
  }();
  return table;
}

Ring1600 ConfigDdrFrames1600(uint32_t w, uint32_t h, bool deep, bool realtime) {
  // The frame memory is the later boards' (one slot per frame plus 4096 bytes); the line
  // packing is this board's, in 1024-byte blocks.
  cooled_c::DdrFrames3200 memory = cooled_c::DdrFrames3200Of(w, h, deep, realtime);
  const LinePackingValues packing = LinePacking(w, h, deep);
  Ring1600 out;
  out.frames = memory.frames;
  out.ring = std::move(memory.ring);
  out.packing_word = packing.word;
  out.packing_rows = packing.rows;
  return out;
}

// The base is the line length at 100 percent, so a smaller percentage makes lines longer: on USB
// 3, 50 gives 1280. On USB 2 at 8 bits, 60 gives 5533, which is rounded up to 5534.
uint32_t LineLength1600(uint8_t percent, bool usb3, bool deep) {
  const uint32_t base = usb3 ? 640 : deep ? 6640 : 3320;
  uint32_t l = base * 100 / std::max<uint32_t>(percent, 1);
  // The cap is even, so the rounding below cannot push the value past the 16 bits that the two
  // line-length registers hold.
  if (l > 0xFFFE) l = 0xFFFE;
  if (l == 0) l = 2;
  if (l % 2 != 0) ++l;
  return l;
}

// Sent as two bytes, 640 as 0x80 then 0x02. The hold keeps the sensor from running on a new low
// byte with an old high byte.
HwList LineLengthList1600(uint32_t line_length) {
  HwList l;
  Hold1600First(l, true);
  Sensor1600(l, 0x02D8, uint8_t(line_length));
  Sensor1600(l, 0x02D9, uint8_t(line_length >> 8));
  return Hold1600First(l, false);
}

// Free running, a full-height window (frame_min 1176) at line length 640 gives 740371000 / 752640
// = 983, or 98.3 frames a second. In trigger mode the frame counts as window height + 100 lines
// plus 1 us, which gives 963 for the same window.
uint32_t PreciseMax1600(const Timing1600& t) {
  if (t.line_length == 0) return 0;
  if (t.trigger) {
    const double frame_us = double(t.window_height + 100) * t.line_length / kClock1600 + 1;
    return uint32_t(10000000.0 / frame_us);
  }
  // Multiplied in 64 bits because the product of two 32-bit values can overflow; a frame_min of 0
  // answers 0 instead of dividing.
  const uint64_t divisor = uint64_t(t.frame_min) * t.line_length;
  return divisor == 0 ? 0 : uint32_t(std::min<uint64_t>(740371000ull / divisor, UINT32_MAX));
}

uint32_t PreciseMin1600(const Timing1600& t) {
  if (!t.trigger) return 1;
  // 885.1643297752073 = 65535 / 74.0371: the longest frame the 16-bit frame length holds.
  return uint32_t(10000000.0 / (t.line_length * 885.1643297752073 + 15000000.0));
}

// Works out one exposure twice, as sensor lines and as I/O block ticks, then picks the frame and
// shutter that hold it. For 1000 us at line length 640, frame_min 1176 and precise 0: e = 995,
// lines = 115, frame 1176, shutter 1176 - 115 = 1061.
Exposure1600 ExposureOf1600(uint32_t time_us, const Timing1600& t) {
  Exposure1600 x;
  // 5 us come off the request, and times of 5 us or less become 0 instead of wrapping; the line
  // count below still ends at 1 or more.
  const uint32_t e = time_us > 5 ? time_us - 5 : 0;
  x.ticks = uint32_t(SplitTicks(TicksOf(e, kIoClock1600)).value);
  if (t.line_length == 0) {
    x.lines = 1;
  } else {
    const double lines = std::trunc(e * kClock1600 / t.line_length + 0.5);
    // The range is tested before the cast, since converting a double that does not fit is
    // undefined; such a count becomes 0 and then 1.
    x.lines = lines > 4294967295.0 ? 0 : uint32_t(lines);
    x.lines = std::max<uint32_t>(x.lines, 1);
  }
  x.wait = uint32_t(TicksOf(double(t.window_height + 100) * t.line_length / kClock1600, kIoClock1600));
  // Integer division gives the frame period in whole microseconds: precise 300, 30 frames a
  // second, is 33333 us.
  x.period = t.precise == 0 ? 0 : uint32_t(TicksOf(double(10000000 / t.precise), kIoClock1600));
  uint32_t v = std::max(FrameLines({.numerator = 740371000, .line_length = t.line_length, .precise = t.precise,
                                    .min_frame = t.frame_min}),
                        t.frame_min);
  // Logs the frame length before a long exposure stretches it, so vmax can be smaller than the
  // value sent.
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, waittimeclk2fpga = %u, loopperiod = %u",
               "SetExpoTimeInternal", v, t.precise, t.line_length, x.wait, x.period);
  // The shutter is the line at which exposure starts, so a smaller value exposes longer, and 12 is
  // the smallest used. With v = 1176, 1163 lines give shutter 13; 1164 lines take the other branch
  // and give shutter 12 in a frame of 1176, so the two cases meet without a jump.
  uint32_t shs = 12;
  // Testing v first keeps the unsigned v - 12 from wrapping to a huge limit.
  if (v >= 12 && x.lines < v - 12) {
    shs = v - x.lines;
  } else {
    // Frame length is sent as three bytes, so it stops at 0xFFFFFF: from 0xFFFFF3 lines on, adding
    // 12 would reach or pass that.
    v = x.lines >= 0xFFFFF3 ? 0xFFFFFF : x.lines + 12;
  }
  x.shutter = shs;
  x.frame = v;
  // Time from frame start to shutter + 4 lines, cut to whole microseconds; in the example above
  // 1065 x 640 / 74.0371 = 9206 us. It is at least one tick when free running and stays 0 in
  // trigger mode, though both words are sent either way.
  if (!t.trigger) {
    const uint32_t a = uint32_t(double(shs + 4) * t.line_length / kClock1600);
    x.start = a != 0 ? uint32_t(TicksOf(a, kIoClock1600)) : 1;
  }
  HwList& l = x.list;
  Hold1600First(l, true);
  Sensor1600(l, 0x0440, uint8_t(shs));
  Sensor1600(l, 0x0441, uint8_t(shs >> 8));
  Sensor1600(l, 0x0442, uint8_t(shs >> 16));
  Sensor1600(l, 0x02D4, uint8_t(v));
  Sensor1600(l, 0x02D5, uint8_t(v >> 8));
  Sensor1600(l, 0x02D6, uint8_t(v >> 16));
  Hold1600First(l, false);
  // The I/O block's 32-bit values go out as high word, then low word. 0xEC26 gets 250 ticks, which
  // is 5 us, the same amount taken off the exposure above.
  l.Fpga(0xEC05, x.ticks >> 16)
      .Fpga(0xEC06, x.ticks & 0xFFFF)
      .Fpga(0xEC26, uint32_t(5 * kIoClock1600))
      .Fpga(0xEC24, x.wait >> 16)
      .Fpga(0xEC25, x.wait & 0xFFFF)
      .Fpga(0xEC35, x.period >> 16)
      .Fpga(0xEC36, x.period & 0xFFFF)
      .Fpga(0xEC30, shs >> 16)
      .Fpga(0xEC31, shs & 0xFFFF)
      .Fpga(0xEC1C, x.start >> 16)
      .Fpga(0xEC1D, x.start & 0xFFFF)
      .Fpga(0xEC20, 0)
      .Fpga(0xEC20, 0);
  return x;
}

// The code is sent as 9 bits, the low byte to 07:14 and bit 8 to 07:15, under the hold so both
// parts change together.
HwList GainList1600(uint32_t gain_percent) {
  const uint16_t code = GainCodeOf(kTenthDbGain, gain_percent);
  HwList l;
  Hold1600First(l, true);
  Sensor1600(l, 0x0714, uint8_t(code));
  Sensor1600(l, 0x0715, uint8_t((code >> 8) & 1));
  return Hold1600First(l, false);
}

// The sensor reads a margin beyond the output: a full window on this board is 1608 x 1108 on the
// sensor and 400 (1600 / 4) by 1100 in the output registers. The masks keep columns to 13 bits and
// rows to 12.
HwList WindowList1600(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool later_board) {
  // The later board's sensor window is 16 columns wider than the output.
  const uint32_t sensor_w = w + (later_board ? 16 : 8);
  HwList l;
  Sensor1600(l, 0x0304, 0x03);
  Sensor1600(l, 0x0320, uint8_t(x));
  Sensor1600(l, 0x0321, uint8_t((x >> 8) & 0x1F));
  Sensor1600(l, 0x0322, uint8_t(y));
  Sensor1600(l, 0x0323, uint8_t((y >> 8) & 0x0F));
  Sensor1600(l, 0x0324, uint8_t(sensor_w));
  Sensor1600(l, 0x0325, uint8_t((sensor_w >> 8) & 0x1F));
  Sensor1600(l, 0x0326, uint8_t(h + 8));
  Sensor1600(l, 0x0327, uint8_t(((h + 8) >> 8) & 0x0F));
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, 1).Fpga(0x0B00, later_board ? 0x23 : 0x22);
}

RoiRect AlignRoi1600(const RoiRect& rect) {
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, kWidth1600,
                     kHeight1600);
}

// Changes the trigger registers with 02:00 and 02:0C set to 1: 04:30 becomes 0x33 for trigger and
// 0x31 for free running. The list clears 02:00 again but leaves 02:0C at 1, so whoever sends it
// must clear that afterwards, as SetSensorTrigger does.
HwList SensorTriggerList1600(uint8_t f) {
  HwList l;
  Sensor1600(l, 0x0200, 0x01);
  Sensor1600(l, 0x020C, 0x01);
  Hold1600First(l, true);
  Sensor1600(l, 0x0600, f);
  Sensor1600(l, 0x0430, uint8_t(0x31 + 2 * f));
  Hold1600First(l, false);
  Sensor1600(l, 0x0200, 0x00);
  return l.Fpga(0xEC00, f);
}

// ---- Driver -------------------------------------------------------------------------------

CTb1600First::CTb1600First(const Sensor1600Row& row, const ModelRecord* model, Implcfg* config,
                           const std::string& path)
    : Sensor1600Model(row, model, config, path, 12) {}

CTb1600First::~CTb1600First() = default;

// Sends the start-up head, two more tables and the full window, then starts the sensor. Failures
// of the head, of the depth table and of the final steps for each row are answered where checked;
// the held table and the window are sent without a check.
HRESULT CTb1600First::InitSensor() {
  const bool deep = PlbIsHighDepth();
  HRESULT hr = SendStartupHead();
  if (FAILED(hr)) return hr;
  HwList third;
  third.Fpga(0x0200, deep ? 1 : 0);
  for (const Write1600 w : {Write1600{0x02DC, 0x00}, {0x0702, 0x08}, {0x063C, 0xC0}, {0x0404, 0x02}, {0x0644, 0x02},
                            {0x0645, 0x03}, {0x0426, 0x93}, {0x07C0, 0x10}, {0x07C1, 0x00}, {0x0710, 0x01}}) {
    Sensor1600(third, w.page_address, w.data);
  }
  hr = Send(third);
  if (FAILED(hr)) return hr;
  HwList fourth;
  Hold1600First(fourth, true);
  Sensor1600(fourth, 0x023C, 0x00);
  Sensor1600(fourth, 0x02E2, 0x0C);
  Sensor1600(fourth, 0x02E3, 0x0C);
  (void)Send(Hold1600First(fourth, false));
  (void)SetWindow1600(kWidth1600, kHeight1600, 0, 0);
  // The monochrome row does its 25 ms wait inside the list, in the camera. The colour row waits on
  // the host and sets up the image processor between starting the sensor and writing 0xEC32 and
  // 0xEE00.
  if (!m_row.colour) {
    HwList run;
    Sensor1600(run, 0x0200, 0x00).Wait(25);
    Sensor1600(run, 0x020C, 0x00).Fpga(0xEC32, 1).Fpga(0xEE00, 1);
    return Send(run);
  }
  (void)WriteRegister(this, 0x1002, 0x0000);
  win::SleepMs(25);
  (void)WriteRegister(this, 0x1002, 0x0C00);
  hr = InitIsp(1);
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0xEC32, 1);
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CTb1600First::ConfigDdrFrames1600(uint32_t w, uint32_t h) {
  // The namespace is spelled out because the two-argument member of the same name hides the free
  // function.
  const Ring1600 ring = cooled_b::ConfigDdrFrames1600(w, h, PlbIsHighDepth(), m_realtime != 0);
  m_ring_frames = ring.frames;
  const HRESULT hr = Send(ring.ring);
  (void)WriteRegister(this, 0x5A00, ring.packing_word);
  (void)WriteRegister(this, 0x5C00, ring.packing_rows);
  return hr;
}

// The frame ring is set up again and the line length sent even if the ring failed. With `apply`,
// the frame rate is then set again, because its limits depend on the line length.
HRESULT CTb1600First::SetBandwidth(uint8_t percent, bool apply) {
  const bool deep = PlbIsHighDepth();
  const uint32_t l = LineLength1600(percent, Usb3(), deep);
  // Stored before anything is sent, since Timing() reads these members. It also derives frame_min
  // from the current window height, so a new window must be stored first.
  StoreBandwidth(l, Usb3() ? 640 : deep ? 6640 : 3320);
  // The first failed request is answered; the pipeline keeps the percentage either way.
  HRESULT hr = ConfigDdrFrames1600(m_window_w.load(std::memory_order_relaxed), m_window_h.load(std::memory_order_relaxed));
  const HRESULT sent = Send(LineLengthList1600(l));
  if (SUCCEEDED(hr)) hr = sent;
  if (apply) (void)SetPrecise(m_precise);
  return FAILED(hr) ? hr : S_OK;
}

uint32_t CTb1600First::GetMaxFrameRate() { return PreciseMax1600(Timing()); }
uint32_t CTb1600First::GetMinFrameRate() { return PreciseMin1600(Timing()); }

// Shutter and frame length are stored before sending, so after a failed send they show what was
// asked for, not what the sensor has.
HRESULT CTb1600First::SetExpoTimeInternal(uint32_t time) {
  const Exposure1600 x = ExposureOf1600(time, Timing());
  m_shutter.store(x.shutter, std::memory_order_relaxed);
  m_frame_length.store(x.frame, std::memory_order_relaxed);
  return Send(x.list);
}

// The 10 ms pause separates the table from the write that clears 02:0C, which the table leaves
// set.
HRESULT CTb1600First::SetSensorTrigger(uint8_t f) {
  const HRESULT hr = Send(SensorTriggerList1600(f));
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  return WriteRegister(this, 0x1002, 0x0C00);  // sensor 02:0C = 0
}

// The argument is ignored: the mode comes from m_trigger_mode, which must be up to date before the
// call. Results of the steps are dropped.
void CTb1600First::SetTriggerMode(uint8_t /*mode*/) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  // Free running resumes the stream first and then restores exposure and sensor mode; the trigger
  // modes arm the sensor while still paused and resume last, after the flush.
  if (mode == 0) {
    (void)DdrFlush();
    (void)Pause(0);
    (void)WriteRegister(this, 0xEC29, 0);
    (void)WriteRegister(this, 0xEC50, 0);
    (void)CallExpoProcBoth();
    (void)SetSensorTrigger(0);
    return;
  }
  (void)SetSensorTrigger(1);
  if (mode == 1) {
    (void)CIoUsb::SetTriggerSource(5);
  } else {
    (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
  }
  (void)CallExpoProcBoth();
  (void)DdrFlush();
  win::SleepMs(10);
  (void)Pause(0);
}

// 0xFFFF is written straight to 0xEC03, 0 re-arms the trigger without a pulse, and other counts go
// through SetBurstCount. Except for 0, the pulse follows only for the software source or a mixed
// trigger.
HRESULT CTb1600First::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  if (count == 0xFFFF) {
    hr = WriteRegister(this, 0xEC03, 0xFFFF);
    if (FAILED(hr)) return hr;
    return PulseIfSoftware();
  }
  if (count == 0) {
    return RearmTrigger(
        [&] {
          const HRESULT released = SetSensorTrigger(0);
          return FAILED(released) ? released : CIoUsb::SetBurstCount(1);
        },
        [&] { return SetSensorTrigger(1); });
  }
  if (FAILED(hr = CIoUsb::SetBurstCount(count))) return hr;
  return PulseIfSoftware();
}

// Free running needs only a flush. In trigger mode it first runs two short dummy frames on the
// software source, then puts back the real burst count, exposure and trigger source from the
// members, and flushes.
HRESULT CTb1600First::StartSensor() {
  if (!Trigger()) return DdrFlush();
  HRESULT hr = SetSensorTrigger(1);
  if (FAILED(hr)) return hr;
  (void)CIoUsb::WriteTriggerSource(5);
  (void)SetExpoTimeInternal(50);
  HwList arm;
  // The pulse is written out here instead of using PulseIfSoftware, which looks at
  // m_trigger_source and would send nothing when a different source is configured and the trigger
  // is not mixed.
  hr = Send(arm.Fpga(0xEC03, 2).Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
  if (FAILED(hr)) return hr;
  // Gives the dummy frames time to finish before their burst count and exposure are replaced.
  win::SleepMs(20);
  (void)WriteRegister(this, 0xEC03, m_burst_count);
  (void)CallExpoProcBoth();
  hr = CIoUsb::SetTriggerSource(m_trigger_source);
  if (FAILED(hr)) return hr;
  // The two frames triggered above with a 50 us exposure go with the flush.
  return DdrFlush();
}

// Writes sensor 07:10 through the page window, address in the high byte and data in the low; any
// nonzero gain counts as 1.
HRESULT CTb1600First::SetConversionGain(int32_t gain) { return WriteRegister(this, 0x1007, 0x1000 | (gain != 0 ? 1 : 0)); }

// Answers two entries only for the colour row from version 259 on. SwitchStill takes an empty list
// to mean there is nothing to switch.
IspStateList CTb1600First::GetIspState() {
  IspStateList list{};
  if (m_row.colour && m_version >= 259) {
    list.values[0] = 0xFFFF;
    list.values[1] = 0xFFFF;
    list.count = 2;
  }
  return list;
}

// IspEn gets true when `still` is 0 and false otherwise; the flush then drops frames taken under
// the previous setting.
HRESULT CTb1600First::SwitchStill(uint8_t /*resolution*/, uint8_t still, uint8_t /*raw*/) {
  if (!m_row.colour || GetIspState().count == 0) return S_OK;
  (void)IspEn(still == 0);
  return DdrFlush();
}

}  // namespace ostrel::models::cooled_b
