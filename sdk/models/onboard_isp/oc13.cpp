#include "models/onboard_isp/oc13.h"

#include <algorithm>
#include <iterator>

#include "base/sensor/isp_registers.h"
#include "base/usb/usb_requests.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/common/family_a_timing.h"
#include "models/onboard_isp/oc16_oc23.h"

namespace ostrel::models::onboard_isp {

using uncooled_a::Page;
using uncooled_a::ShutterTiming;

namespace {

constexpr ListTriple W(uint16_t page, uint16_t word) { return step::Pair(uint16_t(0x1000 + page), word); }

// ---- 0x274A tables ----------------------------------------------------------------------

constexpr ListTriple kMode274a[2][9] = {
    {step::Pair(0x2000, 0x0000), W(0, 0x3701), W(0, 0xDD01), W(0, 0x0322), W(0, 0x0400), W(0, 0x0507),
     W(0, 0x0600), W(0, 0x07A2), W(0, 0xE200)},
    {step::Pair(0x2000, 0x0001), W(0, 0x3700), W(0, 0xDD00), W(0, 0x0333), W(0, 0x0402), W(0, 0x0527),
     W(0, 0x0600), W(0, 0x07B1), W(0, 0xE202)}};

constexpr std::array<ListTriple, 8> IndexWords(uint8_t xx, uint8_t yy) {
  return {W(3, uint16_t(0x2C00 | xx)), W(3, uint16_t(0x2D00 | yy)), W(3, uint16_t(0x4A00 | xx)),
          W(3, uint16_t(0x4B00 | yy)), W(5, uint16_t(0xB600 | xx)), W(5, uint16_t(0xB700 | yy)),
          W(5, uint16_t(0xB800 | xx)), W(5, uint16_t(0xB900 | yy))};
}
constexpr std::array<ListTriple, 8> kIndexWordsBinned = IndexWords(0x80, 0x08);
constexpr std::array<ListTriple, 8> kIndexWordsFull = IndexWords(0x3C, 0x11);

// Table B. Its first five rows, its two pauses (15 ms as row 26, 10 ms as row 30) and
// its last two rows (page 6 0x6C and 0x6D) are the sensor's; the rows between are
// placeholder trim writes into registers 0x60 and up of pages 3, 5 and 6 and 0x90 and
// up of page 0, clear of every register the drivers write themselves (gain, shutter,
// window, centring, readout mode, the tables A and the index words). The simulator
// takes any value; replace the placeholders with the sensor maker's values when a real
// camera is at hand.
struct PlaceholderRun {
  uint16_t page;
  uint8_t first;
  uint8_t rows;
};
constexpr ListTriple kTableBHead[] = {W(0, 0x4C00), W(0, 0x4D03), W(3, 0x1C1A), W(3, 0x1D00), W(5, 0x0202)};
constexpr PlaceholderRun kTableBFirst[] = {{3, 0x60, 10}, {5, 0x60, 10}};    // rows 6-25
constexpr PlaceholderRun kTableBBetween[] = {{0, 0x90, 3}};                  // rows 27-29
constexpr PlaceholderRun kTableBLast[] = {{0, 0x93, 10}, {6, 0x60, 10}};     // rows 31-50
constexpr ListTriple kTableBTail[] = {W(6, 0x6C00), W(6, 0x6D00)};

constexpr size_t kTableBRows = 52;
constexpr std::array<ListTriple, kTableBRows> kTableB274a = [] {
  std::array<ListTriple, kTableBRows> t{};
  size_t n = 0;
  const auto runs = [&](std::span<const PlaceholderRun> list) {
    for (const PlaceholderRun& r : list) {
      for (uint8_t k = 0; k < r.rows; ++k, ++n) {
        t[n] = W(r.page, uint16_t(uint8_t(r.first + k) << 8 | ((n * 37 + 11) & 0xFF)));
      }
    }
  };
  for (const ListTriple& row : kTableBHead) t[n++] = row;
  runs(kTableBFirst);
  t[n++] = step::Sleep(15);
  runs(kTableBBetween);
  t[n++] = step::Sleep(10);
  runs(kTableBLast);
  for (const ListTriple& row : kTableBTail) t[n++] = row;
  return n == kTableBRows ? t : std::array<ListTriple, kTableBRows>{};
}();
static_assert(kTableB274a[0].value == 0x4C00 && kTableB274a[25].reg == 0xFFFF && kTableB274a[25].value == 15 &&
              kTableB274a[29].reg == 0xFFFF && kTableB274a[29].value == 10 && kTableB274a[51].value == 0x6D00);

// ---- Oc13 ---------------------------------------------------------------------------------

constexpr uint16_t kFramesOc13 = 0x0A00;  // 0 stops, 0xFFFF runs
constexpr uint8_t kDriveOc13 = 0x03;      // page 1 0x22 and 0x2A (0x02 without the processor)

constexpr TableA274a kTableAOc13 = SensorTableA274a(kDriveOc13);

// Line lengths by level: USB 3 full (8 bits / deep), USB 3 binned (the same at either
// depth), USB 2 full and binned (doubled when deep).
constexpr SpeedLevel kSpeedsOc13[] = {{{660, 1320}, {660, 660}, 5280, 2640},
                                      {{440, 880}, {440, 440}, 3520, 1760},
                                      {{330, 660}, {330, 330}, 2640, 1320}};

constexpr ProcessorRow kProcessorOc13{.lower = 0x0200, .codes = {4, 4}, .index_codes = {2, 2}, .legacy = {2, 2},
                                      .trailer_length = 60, .clock_mhz = 87.274};
constexpr IspTrailerRows kTrailersOc13 = IspTrailers(kProcessorOc13);

// Bodies the step lists call.
constexpr uint16_t kBodyReadoutMode = 1;
constexpr uint16_t kBodyIndexWords = 2;
constexpr uint16_t kBodyIspSetup = 3;
constexpr uint16_t kBodyStillCodes = 4;

// The power-up: the sample depth and the readout mode unchecked, then the tables, the
// stream and the processor set-up, each ending the start at its first failed write.
constexpr Step kPowerUpOc13[] = {step::Wait(100),
                                 {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
                                 step::Body(kBodyReadoutMode, OnFail::kIgnore),
                                 step::Table(kTableAOc13, OnFail::kReturn),
                                 step::Body(kBodyIndexWords, OnFail::kReturn),
                                 step::Table(kTableB274a, OnFail::kReturn),
                                 step::Write(kFramesOc13, 0, OnFail::kReturn),
                                 step::Wait(10),
                                 step::Write(kFramesOc13, 0xFFFF, OnFail::kReturn),
                                 step::Body(kBodyIspSetup, OnFail::kReturn),
                                 step::Result0()};

constexpr Step kStopOc13[] = {step::Write(kFramesOc13, 0, OnFail::kIgnore), step::Wait(10),
                              step::Write(kFramesOc13, 0, OnFail::kIgnore)};

// The still switch after the index is stored: the stream stopped, the new mode, the
// codes of the new index, the stream again (its last write answered).
constexpr Step kStillOc13[] = {step::Write(kFramesOc13, 0, OnFail::kIgnore),
                               step::Wait(10),
                               step::Write(kFramesOc13, 0, OnFail::kIgnore),
                               step::Body(kBodyReadoutMode, OnFail::kIgnore),
                               step::Wait(25),
                               step::Body(kBodyStillCodes, OnFail::kIgnore),
                               step::Write(kFramesOc13, 0, OnFail::kIgnore),
                               step::Wait(10),
                               step::Write(kFramesOc13, 0xFFFF)};

struct Size {
  uint32_t width, height;
};
constexpr Size kSizesOc13[] = {{kWidth274a, kHeight274a}, {kWidth274a / 2, kHeight274a / 2}};
constexpr const Size& SizeOf(uint8_t index) { return kSizesOc13[index == 0 ? 0 : 1]; }

}  // namespace

const RowOc13 kOc13{.frame = IspFrameRow("Oc13", 0x116C, 0x116D, kChipId274a, kTrailersOc13),
                    .processor = kProcessorOc13,
                    .window_lower = 0x0500};

// ---- 0x274A arithmetic ----------------------------------------------------------------------

ShutterTiming Exposure274a(uint32_t time_us, uint32_t clocks_per_us, uint32_t line_length, uint8_t index,
                           uint32_t window_height) {
  const uint32_t lines = std::max(ExposureLines(time_us, clocks_per_us, false, line_length), 4u);
  const uint32_t frame = index != 0 ? 2226 : 2 * (window_height & 0xFFFF) + 142;
  return uncooled_a::CountBackLines(lines, frame, 12);
}

HwList ShutterList274a(const ShutterTiming& timing) {
  const uint16_t s = uint16_t(timing.shutter);
  HwList l;
  Page(l, 0, 0x0C, s & 0xFF);
  Page(l, 0, 0x0D, s >> 8);
  return l.Fpga(0x4000, timing.frame >> 16).Fpga(0x5000, timing.frame & 0xFFFF);
}

std::array<uint16_t, 2> GainWords274a(uint32_t gain_percent) {
  const uint16_t code = NegativeGainQuotient(gain_percent);
  return {uncooled_a::PageWord(0x0A, uint8_t(code & 0xFF)), uncooled_a::PageWord(0x0B, uint8_t((code >> 8) & 0x07))};
}

HwList SensorWindow274a(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const uint32_t end = x + w + 24;
  const uint32_t c = uint32_t((int32_t(kHeight274a) - int32_t(h & 0xFFFF)) / 2);
  HwList l;
  Page(l, 0, 0x38, x & 0xFF);
  Page(l, 0, 0x39, (x >> 8) & 0x1F);
  Page(l, 0, 0x3A, end & 0xFF);
  Page(l, 0, 0x3B, (end >> 8) & 0x1F);
  Page(l, 0, 0xE0, (y >> 1) & 0xFF);
  Page(l, 0, 0xE1, (y >> 9) & 0x0F);
  Page(l, 0, 0xDE, c & 0xFF);
  return Page(l, 0, 0xDF, (c >> 8) & 0x07);
}

std::span<const ListTriple> ModeTable274a(uint8_t index) {
  if (index >= std::size(kMode274a)) return {};
  return kMode274a[index];
}

std::span<const ListTriple> IndexWords274a(uint8_t index) {
  return index == 1 ? std::span<const ListTriple>(kIndexWordsBinned) : std::span<const ListTriple>(kIndexWordsFull);
}

std::span<const ListTriple> SensorTableB274a() { return kTableB274a; }

RoiRect AlignRoi274a(const RoiRect& rect, uint8_t index) {
  const Size& size = SizeOf(index);
  RoiRect r = AlignRegion(rect, {.column_step = 24, .row_step = 4, .min_width = 240, .min_height = 32,
                                 .snap_only = index != 0},
                          int32_t(size.width), int32_t(size.height));
  if (index != 0) return r;
  const int32_t h = int32_t(kHeight274a);
  if (h - r.bottom < r.top) {
    r.top = h - r.bottom;
  } else {
    r.bottom = h - r.top;
  }
  return r;
}

// ---- Oc13 arithmetic --------------------------------------------------------------------------

uint32_t LineLengthOc13(uint16_t level, bool usb3, uint8_t index, bool deep) {
  return LineLengthOf(kSpeedsOc13, level, usb3, index, deep);
}

HwList CameraWindowOc13(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool counts_in_4) {
  HwList l;
  if (index == 0) {
    l.Fpga(0xA200, counts_in_4 ? w >> 2 : w / 6).Fpga(0xA400, h);
    return l.Fpga(0xA600, counts_in_4 ? 4 : 3).Fpga(0xA800, 38);
  }
  l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, (x + 4) >> 2);
  return l.Fpga(0xA800, y + (counts_in_4 ? 6 : 17));
}

// ---- Driver -------------------------------------------------------------------------------

COc13::COc13(const RowOc13& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<COc13>(row.frame, model, config, path), m_row(row) {}

COc13::~COc13() = default;

uint32_t COc13::Source(uint8_t src) {
  if (src == step_src::kDepth) return PlbIsHighDepth() ? 1 : 0;
  return 0;
}

HRESULT COc13::Body(const Step& step) {
  switch (step.id) {
    case kBodyReadoutMode: return WriteReadoutMode();
    case kBodyIndexWords: return SendHostPairs(*this, *this, IndexWords274a(index()));
    case kBodyIspSetup: return IspSetupWritten(Port(), IspEnableDecision(Cam::m_config), codes(), in_range());
    case kBodyStillCodes: {
      const IspCodes c = codes();
      (void)IspSetBayer(Port(), c.bayer);
      (void)IspSetDebayer(Port(), c.demosaic);
      return S_OK;
    }
    default: return E_NOTIMPL;
  }
}

HRESULT COc13::InitSensor() { return RunSteps(*this, *this, kPowerUpOc13); }

void COc13::ShutdownCamera() { (void)RunSteps(*this, *this, kStopOc13); }

HRESULT COc13::StartSensor() { return S_OK; }

// The mode table stops quietly at a failed write; then the index's whole window.
// Nothing answered.
HRESULT COc13::WriteReadoutMode() {
  (void)SendHostPairs(*this, *this, ModeTable274a(index()));
  const Size& full = SizeOf(index());
  (void)WriteWindow(full.width, full.height, 0, 0);
  return S_OK;
}

HRESULT COc13::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  return RunSteps(*this, *this, kStillOc13);
}

// ---- Window, speed, depth -----------------------------------------------------------------

// The window height kept; the sensor's window (full readout) and the camera's, their
// results not looked at; then the speed again, whose result is answered.
HRESULT COc13::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_h.store(h, std::memory_order_relaxed);
  if (index() == 0) (void)SendPairs(SensorWindow274a(w, h, x, y));
  const HwList camera = CameraWindowOc13(index(), w, h, x, y, window_counts_in_4());
  for (const HwTriple& t : camera.triples()) (void)WriteRegister(this, t.reg, t.value);
  return SetSpeed(m_speed, true);
}

HRESULT COc13::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLengthOc13(level, Usb3(), index(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The sensor keeps the start's conversion: only the camera's sample depth and the line
// length follow the format.
void COc13::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain -------------------------------------------------------------------------

HRESULT COc13::SetExpoTimeInternal(uint32_t time) {
  return SendPairs(ShutterList274a(Exposure274a(time, kLineClockOc13, line_length(), index(), window_height())));
}

// The low byte's write is not looked at; the high bits' answers.
HRESULT COc13::SetExpoGainInternal(uint16_t gain) {
  const std::array<uint16_t, 2> words = GainWords274a(gain);
  (void)WriteRegister(this, 0x1000, words[0]);
  return WriteRegister(this, 0x1000, words[1]);
}

// ---- Region -------------------------------------------------------------------------------

RoiRect COc13::AlignRoi(const RoiRect& rect) { return AlignRoi274a(rect, index()); }

// All zero, or a region outside the index's frame: the whole frame. The full readout
// counts its rows from the bottom.
void COc13::WriteRoiRegisters(const RoiRect& rect) {
  const Size& full = SizeOf(index());
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  const uint32_t y = index() == 0 ? full.height - uint32_t(r.bottom) : uint32_t(r.top);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), y);
}

}  // namespace ostrel::models::onboard_isp
