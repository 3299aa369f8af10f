/*
 * Drives the sensor in two layers: pure functions turn index, bin/skip mode, link and speed level
 * into register values, and the driver's methods write them in the order the sensor needs. Start,
 * still and bin/skip all go through SetReadoutWindow and SetLineLength, which read the index from
 * m_resolution_link, so that field must be set first. SetLineLength stores the length that
 * WriteExposure later divides by; it therefore has to run before an exposure is worked out.
 * FrameRead tells the reader how many rows and bytes follow the picture, using the flag
 * StartCamera stored.
 */
#include "models/cmos_b/model_c850.h"

#include <algorithm>

#include "models/cmos_b/model_1186.h"
#include "models/common/gain_to_code.h"
#include "models/common/held_register_list.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr RowC850 kRowC850{.label = "CModelC850", .still_waits_always = false};
constexpr RowC850 kRow3850{.label = "CModel3850", .still_waits_always = true};

constexpr uint16_t kStreamRegC850 = 0x0100;
constexpr uint16_t kResetRegC850 = 0x0103;
constexpr uint16_t kClockRegC850 = 0x0306;
constexpr uint16_t kLineRegC850 = 0x300C;
constexpr uint16_t kLinesRegC850 = 0x3012;
constexpr uint16_t kRunRegC850 = 0x301A;
// 0x0100 sets the hold and 0 releases it; the gain and window lists both begin and end with this
// register.
constexpr uint16_t kHoldRegC850 = 0x0104;

// Each factor is 1.25 times the clock value of the same level below (50 to 40, 80 to 64). Change
// one table without the other and exposure times come out wrong.
constexpr uint32_t kClockFactorC850[4] = {50, 60, 70, 80};
constexpr uint16_t kClockC850[4] = {40, 48, 56, 64};
// The sensor's fixed share of an exposure, in clock units.
constexpr uint32_t kExposureOffsetC850 = 1010;

// Register and value alternate. The table begins by stopping the stream and leaves 0x0306 at 64,
// the clock of level 3, so StartCamera has to apply the chosen speed afterwards.
constexpr uint16_t kStartC850[] = {
    0x0100, 0x0000, 0x0104, 0x0100, 0x0300, 4,      0x0302, 1,      0x0308, 8,      0x030A, 1,
    0x0304, 4,      0x0306, 64,     0x0104, 0x0000, 0x316C, 0x0429, 0x3174, 0x8000, 0x3E40, 0xDC05,
    0x3E42, 0x6E22, 0x3E44, 0xDC22, 0x3E46, 0xFF00, 0x3ED4, 0xF998, 0x3ED6, 0x9789, 0x3EDE, 0xE424,
    0x3EE0, 0xA43F, 0x3EE2, 0xA4B7, 0x3EEC, 0x1C21, 0x31AE, 0x0301, 0x301A, 0x0010, 0x3064, 0x0805,
    0x301E, 0x00A8};
// Counts entries, not pairs; the list writer is given the same count.
static_assert(std::size(kStartC850) == 50);

// Indexed by the 8-bit input and never falling, but not the identity: inputs 0 to 3 all give 0,
// and 31 to 32 steps from 27 to 29.
constexpr uint8_t kLinearC850[256] = {
    0,   0,   0,   0,   1,   1,   1,   2,   3,   4,   5,   6,   7,   8,   10,  11,  12,  13,  14,  15,  16,  17,
    18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  29,  30,  31,  32,  34,  35,  36,  37,  38,  39,  40,  41,
    42,  43,  44,  45,  46,  47,  48,  49,  50,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,
    65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  85,  86,  87,
    88,  89,  90,  91,  92,  93,  94,  95,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 104, 105, 106, 107,
    108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 123, 124, 125, 126, 127, 128, 129, 131,
    132, 133, 134, 135, 136, 137, 138, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 149, 150, 151, 152, 153,
    154, 155, 156, 157, 158, 159, 160, 161, 162, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174,
    174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 193, 194, 195, 196,
    197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 216, 217, 218, 219,
    220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241,
    242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255};
// Spot checks against a lost or doubled entry. A list one short would still compile, with a 0
// filled in at the end, and entry 255 would catch that.
static_assert(kLinearC850[31] == 27 && kLinearC850[32] == 29 && kLinearC850[127] == 126 &&
              kLinearC850[128] == 127 && kLinearC850[223] == 223 && kLinearC850[255] == 255);

// The window of the two offered indexes by link: {USB 2, USB 3}.
struct WindowRowC850 {
  // The last sensor row read, counted from a first row of 8, and the number of rows sent out.
  uint16_t y_end, out_h;
};
// Indexed by [index][usb3]. USB 2 sends 2550 - 2548 = 2 rows more at index 0 and 1276 - 1272 = 4
// more at index 1; kFramesC850 must declare the same numbers or the frame size is wrong.
constexpr WindowRowC850 kWindowRowsC850[2][2] = {{{2557, 2550}, {2555, 2548}}, {{2557, 1276}, {2549, 1272}}};

// The frames: USB 2 with the window's further rows (two, or four at 1664 wide), and the
// byte newer firmware sends after each; by {rows 0, 2, 4} and {without, with} the byte.
constexpr TrailerForm kFramesC850[3][2] = {
    {{.length = 0, .decodes = false, .extra_bytes = 0}, {.length = 0, .decodes = false, .extra_bytes = 1}},
    {{.length = 0, .decodes = false, .extra_bytes = 0, .extra_rows = 2},
     {.length = 0, .decodes = false, .extra_bytes = 1, .extra_rows = 2}},
    {{.length = 0, .decodes = false, .extra_bytes = 0, .extra_rows = 4},
     {.length = 0, .decodes = false, .extra_bytes = 1, .extra_rows = 4}}};
constexpr uint32_t kBinnedWidthC850 = 1664;

// Device open only, the port reset after it.
constexpr OpenForm kOpenC850{.legacy_init = false, .source = ChipSource::kNone};
constexpr uint8_t kEndpointC850 = 1;
constexpr uint32_t kBlocksC850 = 4;

// Returns the first subscript of kFramesC850, not a number of rows: 1 stands for two further rows
// and 2 for four.
size_t RowsMoreAtC850(uint32_t width, bool usb3) {
  if (usb3) return 0;
  return width == kBinnedWidthC850 ? 2 : 1;
}

}  // namespace

// The driver keeps a reference to its row, so a row must outlive it; these have static storage.
const RowC850& RowCModelC850() { return kRowC850; }
const RowC850& RowCModel3850() { return kRow3850; }

// ---- Arithmetic -------------------------------------------------------------------------

LinesC850 FitLinesC850(uint32_t lines, uint32_t line) {
  LinesC850 out{lines, line, 0};
  // 115273 lines of 3470 become 57636 lines of 6940. An odd count loses its last line in the
  // shift, so the exposure can shrink slightly.
  while (out.lines > 0xFFFF) {
    out.lines >>= 1;
    out.line <<= 1;
    ++out.halvings;
  }
  return out;
}

uint32_t ClockFactorC850(uint16_t level) { return kClockFactorC850[std::min<size_t>(level, 3)]; }

LinesC850 ExposureC850(uint32_t time_us, uint16_t level, uint32_t line) {
  // 64 bits are needed: the longest time multiplied by 80 does not fit in 32.
  const uint64_t clocks = uint64_t(time_us) * ClockFactorC850(level);
  // Must come before the subtraction and the division. At level 0, 20 us is 1000 clocks, below the
  // offset, and gives 0 lines.
  if (line == 0 || clocks < kExposureOffsetC850) return {0, line, 0};
  // Rounds down: 10 ms at level 0 is 500000 clocks, and 498990 / 3470 gives 143 lines.
  const uint64_t lines = (clocks - kExposureOffsetC850) / line;
  return FitLinesC850(lines > 0xFFFFFFFFu ? 0 : uint32_t(lines), line);
}

uint32_t LineLengthC850(uint8_t index, bool skip, bool usb3) {
  // The mode matters only at index 1 on USB 3. Every index other than 1 shares the lengths below.
  if (index == 1) return !usb3 ? 4000 : skip ? 2040 : 3400;
  return usb3 ? 3470 : 7800;
}

std::array<uint16_t, 4> GainCodesC850(uint16_t percent) {
  const uint32_t g = uint32_t(GainFloor(percent));
  const uint16_t green = cmos_a::GainToCode(uint16_t(g));
  // The products are formed in 32 bits, then cut to whole percents: 105 % gives 120 for blue and
  // 165 for red.
  return {green, cmos_a::GainToCode(uint16_t(g * 115 / 100)), cmos_a::GainToCode(uint16_t(g * 158 / 100)), green};
}

WindowC850 WindowOfC850(uint8_t index, bool skip, bool usb3, uint32_t width, uint32_t height) {
  // Has to return before the table lookup, since kWindowRowsC850 has rows for indexes 0 and 1
  // only. The ends are inclusive, hence the - 1.
  if (index > 1) {
    const uint16_t w = uint16_t(width), h = uint16_t(height);
    return {0, uint16_t(w - 1), 0, uint16_t(h - 1), w, h, 0x0241, uint16_t(h + 160)};
  }
  const WindowRowC850& r = kWindowRowsC850[index][usb3 ? 1 : 0];
  if (index == 0) return {72, 3399, 8, r.y_end, 3328, r.out_h, 0x0241, 2800};
  // Nearly the same sensor area as index 0, sent out at half the width; the read mode selects
  // skipping (0x02C3) or binning (0x06C3).
  return {72, 3397, 8, r.y_end, 1664, r.out_h, uint16_t(skip ? 0x02C3 : 0x06C3), 1500};
}

std::array<uint16_t, 26> WindowPairsC850(const WindowC850& w) {
  return {kHoldRegC850, 0x0100, 0x0344, w.x_start, 0x0348, w.x_end,     0x0346, w.y_start, 0x034A,
          w.y_end,      0x0400, 0,      0x0404,      0x0010, 0x034C,      w.out_w, 0x034E,    w.out_h,
          0x3040,       w.read_mode, 0x300A, w.frame_length, 0x3170, 0x0071, kHoldRegC850, 0};
}

std::span<const uint16_t> StartTableC850() { return kStartC850; }
std::span<const uint8_t, 256> LinearTableC850() { return std::span<const uint8_t, 256>(kLinearC850); }

// ---- Driver -------------------------------------------------------------------------------

CModelC850::CModelC850(const RowC850& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, kEndpointC850, model, config, path, kBlocksC850, false),
      PlUsb<CModelC850>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
  // The sensor's 8-bit look-up table; a pipeline that exists already is given it now.
  PlBase::m_linear8 = kLinearC850;
  if (const PipelineRef p = PlBase::pipeline8()) (void)PL_SetLinear(p, kLinearC850, nullptr);
}

CModelC850::~CModelC850() = default;

// Decided by the model record, not by the connection in use; without a record the answer is USB 2.
bool CModelC850::usb3() const { return PlBase::m_model != nullptr && (PlBase::m_model->info.flag & 0x40) != 0; }

HRESULT CModelC850::OpenDevice() {
  OpenOutcome out;
  // A failed open returns here, before any port reset.
  const HRESULT hr = RunOpen(*this, kOpenC850, 0, out);
  if (FAILED(hr)) return hr;
  ResetPort();
  win::SleepMs(50);
  return S_OK;
}

FrameReadPlan CModelC850::FrameRead() {
  FrameReadPlan plan = TrailerPlan({}, 0);
  const auto& res = Cam::m_model->info.res;
  // An index past the resolution table counts as width 0 so that the table is not read out of
  // bounds.
  const uint32_t width = Index() < std::size(res) ? res[Index()].width : 0;
  // Points into a static table, so the plan stays valid after the return. A USB 2 camera at 1664
  // wide with the trailing byte takes entry [2][1]: four rows and one byte. The byte flag is false
  // until a start has stored it.
  plan.trailer = &kFramesC850[RowsMoreAtC850(width, usb3())][trailing_byte() ? 1 : 0];
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.still_reads = 2;
  return plan;
}

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CModelC850::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Index() reads this copy, so it has to be set before the window and line length are written.
  m_resolution_link = m_resolution;
  (void)CmosRegWrite(kResetRegC850, 0x0100);
  win::SleepMs(30);
  const HRESULT hr = CmosRegWriteList(kStartC850, uint32_t(std::size(kStartC850)));
  if (FAILED(hr)) return hr;
  (void)SetReadoutWindow();
  (void)SetLineLength();
  // A failed window or line-length write does not end the start; only the table above and this
  // write do.
  const HRESULT run = CmosRegWrite(kRunRegC850, 0x50DC);
  if (FAILED(run)) return run;
  (void)PlBase::SetSpeed(m_speed, true);
  // Reached only by a start that got through; one that ended earlier leaves the previous flag.
  m_trailing.store(GetRevision() >= 3, std::memory_order_relaxed);
  return S_OK;
}

// Reports success whatever its writes return, so a stop cannot fail for the caller.
HRESULT CModelC850::StopCamera() {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  (void)CmosRegWrite(kResetRegC850, 0x0100);
  win::SleepMs(50);
  return S_OK;
}

// The still runs at the level-0 clock with the exposures recomputed for it; the way back
// restores the level through the pipeline's forced speed.
HRESULT CModelC850::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  win::SleepMs(10);
  (void)SetLineLength();
  if (still != 0) {
    (void)SetSpeedInternal(0, true);
    // The level is passed explicitly because m_speed keeps the user's level during the still;
    // SetExpoTimeInternal would calculate with that one. The line length of the new index has
    // already been stored above, as WriteExposure needs it.
    ReexposeStillAtLevel0(*this, Cam::m_model->maxbitdepth,
                          [this](uint32_t time, uint16_t level) { return WriteExposure(time, level); });
  } else {
    (void)PlBase::SetSpeed(m_speed, true);
  }
  const HRESULT window = SetReadoutWindow();
  if (m_row.still_waits_always || SUCCEEDED(window)) win::SleepMs(30);
  // The caller gets the result of this write alone; a failed window only affects the wait above.
  return CmosRegWrite(kRunRegC850, 0x10DE);
}

// ---- Exposure, gain, speed, window ----------------------------------------------------

HRESULT CModelC850::WriteExposure(uint32_t time, uint16_t level) {
  const LinesC850 e = ExposureC850(time, level, line_length());
  // The line register is written only when the length changes. A 5 s exposure at level 3 over 3470
  // needs 6940, and a short one after it finds 6940 noted and writes 3470 back.
  if (e.line != written_line_length()) {
    m_written.store(e.line, std::memory_order_relaxed);
    (void)CmosRegWrite(kLineRegC850, uint16_t(e.line));
  }
  return CmosRegWrite(kLinesRegC850, uint16_t(e.lines));
}

HRESULT CModelC850::SetExpoTimeInternal(uint32_t time) { return WriteExposure(time, m_speed); }

// The hold is released on every way out.
HRESULT CModelC850::SetExpoGainInternal(uint16_t gain) {
  const auto g = GainCodesC850(gain);
  const uint16_t pairs[] = {kHoldRegC850, 0x0100, 0x3056, g[0], 0x3058, g[1], 0x305A, g[2],
                            0x305C,       g[3],   kHoldRegC850, 0};
  return cmos_a::WriteHeldList(*this, pairs);
}

// Streaming pauses around the clock change; a level above 3 leaves the clock as it is.
HRESULT CModelC850::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)CmosRegWrite(kStreamRegC850, 0);
  // The bound check also protects the table: level 1 writes 48, while level 4 has no entry.
  if (level < std::size(kClockC850)) (void)CmosRegWrite(kClockRegC850, kClockC850[level]);
  win::SleepMs(20);
  // Only this write, which resumes the stream, decides the result.
  const HRESULT hr = CmosRegWrite(kStreamRegC850, 0x0100);
  if (FAILED(hr)) return hr;
  win::SleepMs(30);
  return S_OK;
}

// The register holds the new line length; the written one stays, so the next exposure
// writes its own again.
HRESULT CModelC850::SetLineLength() {
  // Must run again whenever the index or the bin/skip mode changes, as WriteExposure divides by
  // the length stored here.
  const uint32_t l = LineLengthC850(Index(), Skipping(), usb3());
  m_line.store(l, std::memory_order_relaxed);
  return CmosRegWrite(kLineRegC850, uint16_t(l));
}

HRESULT CModelC850::SetReadoutWindow() {
  const auto& res = Cam::m_model->info.res;
  // Width and height matter only above index 1; WindowOfC850 takes indexes 0 and 1 from its own
  // table.
  const OstrelResolution r = Index() < std::size(res) ? res[Index()] : OstrelResolution{};
  const auto pairs = WindowPairsC850(WindowOfC850(Index(), Skipping(), usb3(), r.width, r.height));
  return cmos_a::WriteHeldList(*this, pairs);
}

HRESULT CModelC850::SetBinSkipMode(int32_t /*mode*/) {
  (void)CmosRegWrite(kStreamRegC850, 0);
  (void)CmosRegWrite(kHoldRegC850, 0x0100);
  (void)SetReadoutWindow();
  (void)SetLineLength();
  (void)CmosRegWrite(kHoldRegC850, 0);
  (void)CmosRegWrite(kStreamRegC850, 0x0100);
  // The line length may have changed, so the same time needs another count: 10 ms at level 0 on
  // USB 3 is 146 lines when binning (3400) and 244 when skipping (2040). The mode itself is read
  // from m_skip, not from the argument.
  return CallExpoProcTime();
}

}  // namespace ostrel::models::cmos_b
