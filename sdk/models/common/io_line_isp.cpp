/*
 * Composes the register rows of three camera models and turns them into the lists that a start, a
 * window change or a processor set-up sends. Compose copies a twin's row and lays the model's
 * differences over it; the resulting rows are const, and drivers refer to them instead of copying
 * them. The arithmetic functions touch no hardware and only return lists, with an index past the
 * model's last one brought back to it. COcIoLine does the sending, in overrides that replace
 * single steps of the twins' driver, so the order between those steps stays with the base class.
 */
#include "models/common/io_line_isp.h"

#include <algorithm>

#include "base/sensor/isp_registers.h"

namespace ostrel::models::onboard_isp {

using uncooled_a::MinFrameRule541a;
using uncooled_a::Row541a;

namespace {

// The high byte of `word` is the register within the page and the low byte its value: Pg(2,
// 0x3C03) is a write of 0x3C03 to 0x1002, which puts 0x03 into register 0x3C of page 2.
constexpr HwTriple Pg(uint8_t page, uint16_t word) { return {kTargetFpga, uint16_t(0x1000 + page), word}; }
constexpr HwTriple Fp(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }

// ---- Read-out mode lists, in the order written ------------------------------------------
// Against the twins: page 4 0x3C / 0x3D travel here instead of in table C (Oc08, Oc25),
// the reduced indices are the skipping read-out, and 0x0E00 is 1 at index 2.

constexpr HwTriple kModeOc08Index0[] = {
    Pg(2, 0x3C03), Pg(2, 0xD0A8), Pg(2, 0xD109), Pg(2, 0xD2A8), Pg(2, 0xD309), Pg(2, 0xE204),
    Pg(2, 0xE31C), Pg(2, 0xE502), Pg(2, 0xE60C), Pg(4, 0x3C19), Pg(4, 0x3D00), Pg(4, 0x3E33),
    Pg(7, 0x213D), Pg(7, 0x460F), Fp(0x0400, 0),  Fp(0x0D00, 0),  Fp(0x0E00, 0)};
// Also answers index 2 on this model, because Clamped brings it back to 1.
constexpr HwTriple kModeOc08Index1[] = {
    Pg(2, 0x3C0B), Pg(2, 0xD0D4), Pg(2, 0xD104), Pg(2, 0xD2D4), Pg(2, 0xD304), Pg(2, 0xE206),
    Pg(2, 0xE324), Pg(2, 0xE502), Pg(2, 0xE610), Pg(4, 0x3C11), Pg(4, 0x3D00), Pg(4, 0x3E23),
    Pg(7, 0x2121), Pg(7, 0x4608), Fp(0x0400, 1),  Fp(0x0D00, 0),  Fp(0x0E00, 0)};

constexpr HwTriple kModeOc25Index0[] = {
    Pg(2, 0x3C00), Pg(2, 0xD020), Pg(2, 0xD110), Pg(2, 0xD220), Pg(2, 0xD310), Pg(2, 0xE204),
    Pg(2, 0xE312), Pg(2, 0xE502), Pg(2, 0xE608), Pg(4, 0x3C19), Pg(4, 0x3D00), Pg(4, 0x3E33),
    Pg(7, 0x2151), Pg(7, 0x22B1), Pg(7, 0x4654), Fp(0x0400, 0),  Fp(0x0D00, 0),  Fp(0x0E00, 0)};
constexpr HwTriple kModeOc25Index1[] = {
    Pg(2, 0x3C08), Pg(2, 0xD010), Pg(2, 0xD108), Pg(2, 0xD210), Pg(2, 0xD308), Pg(2, 0xE206),
    Pg(2, 0xE320), Pg(2, 0xE502), Pg(2, 0xE60E), Pg(4, 0x3C11), Pg(4, 0x3D00), Pg(4, 0x3E23),
    Pg(7, 0x21A9), Pg(7, 0x22B0), Pg(7, 0x462A), Fp(0x0400, 1),  Fp(0x0D00, 0),  Fp(0x0E00, 0)};
// Differs from index 1 in three page-2 words (0xE208, 0xE504, 0xE610) and in the three closing
// camera words; the rest has to stay equal to index 1.
constexpr HwTriple kModeOc25Index2[] = {
    Pg(2, 0x3C08), Pg(2, 0xD010), Pg(2, 0xD108), Pg(2, 0xD210), Pg(2, 0xD308), Pg(2, 0xE208),
    Pg(2, 0xE320), Pg(2, 0xE504), Pg(2, 0xE610), Pg(4, 0x3C11), Pg(4, 0x3D00), Pg(4, 0x3E23),
    Pg(7, 0x21A9), Pg(7, 0x22B0), Pg(7, 0x462A), Fp(0x0400, 3),  Fp(0x0D00, 1),  Fp(0x0E00, 1)};

constexpr HwTriple kModeOc31Index0[] = {
    Pg(2, 0x3C01), Pg(2, 0xD0A0), Pg(2, 0xD115), Pg(2, 0xD2A0), Pg(2, 0xD311), Pg(2, 0xE202),
    Pg(2, 0xE306), Pg(2, 0xE502), Pg(2, 0xE608), Pg(4, 0x3E33), Pg(7, 0x2191), Pg(7, 0x22B1),
    Pg(7, 0x4664), Fp(0x0400, 0),  Fp(0x0D00, 0),  Fp(0x0E00, 0)};
constexpr HwTriple kModeOc31Index1[] = {
    Pg(2, 0x3C09), Pg(2, 0xD0D0), Pg(2, 0xD108), Pg(2, 0xD2D0), Pg(2, 0xD308), Pg(2, 0xE204),
    Pg(2, 0xE30A), Pg(2, 0xE502), Pg(2, 0xE60E), Pg(4, 0x3E23), Pg(7, 0x21C9), Pg(7, 0x22B0),
    Pg(7, 0x4632), Pg(8, 0x0D04), Fp(0x0400, 1),  Fp(0x0D00, 0),  Fp(0x0E00, 0)};
// The page words equal those of index 1; only 0x0400, 0x0D00 and 0x0E00 tell the two indices
// apart.
constexpr HwTriple kModeOc31Index2[] = {
    Pg(2, 0x3C09), Pg(2, 0xD0D0), Pg(2, 0xD108), Pg(2, 0xD2D0), Pg(2, 0xD308), Pg(2, 0xE204),
    Pg(2, 0xE30A), Pg(2, 0xE502), Pg(2, 0xE60E), Pg(4, 0x3E23), Pg(7, 0x21C9), Pg(7, 0x22B0),
    Pg(7, 0x4632), Pg(8, 0x0D04), Fp(0x0400, 3),  Fp(0x0D00, 1),  Fp(0x0E00, 1)};

// The processor: no version range (the firmware word from 0xFE00 chooses nothing), the
// 68-byte trailer at 100 MHz, Bayer 4 and demosaic 1.
constexpr ProcessorRow kProcessorIoLine{.ranged = false, .codes = kCodesIoLineIsp, .trailer_length = 68,
                                        .clock_mhz = 100.0};

// What each model changes in its twin's row.
struct Differences {
  std::string_view label;
  uint16_t pid = 0;
  std::array<MinFrameRule541a, 3> min_frame{};
  // The USB 3 pairs are {8-bit, deep}. The `usb2` pair goes by index instead, and a deep format
  // doubles it: 2533 becomes 5066 on Oc08.
  std::array<uint16_t, 2> usb3_index0{}, usb3_other{}, usb2{};  // {0, 0}: the twin's
  bool drop_table_c_sensor_pair = false;  // rows 5 and 6 go with the index-0 read-out list
  bool clamp_precise = false;
  bool timing_index0 = false;
};

// Works on a copy of the twin's row, so a field not assigned here keeps the twin's value. The mode
// lists are held as spans: the arrays passed in must live as long as the row.
RowIoLineIsp Compose(const Row541a& twin, const Differences& d, const WindowIsp541a& window,
                     std::array<std::span<const HwTriple>, 3> modes, IspStateRow state) {
  RowIoLineIsp r{twin, kProcessorIoLine, window, modes, state};
  // Names the base part of `r`, so the assignments below change the copy and leave the twin alone.
  Row541a& s = r;
  s.frame.label = d.label;
  s.frame.subsystem = 35;
  s.frame.pids = {d.pid, uint16_t(d.pid + 1)};
  s.min_frame = d.min_frame;
  // The first value decides for all three pairs, so a model states all of them or none. Oc25 and
  // Oc31 leave them at 0 and keep the twin's line lengths.
  if (d.usb3_index0[0] != 0) s.usb3_index0 = d.usb3_index0, s.usb3_other = d.usb3_other, s.usb2 = d.usb2;
  s.start_row = window.start_row;
  s.skip_only = true;
  s.x_from_left = true;
  s.clamp_precise = d.clamp_precise;
  s.timing_index0 = d.timing_index0;
  // Counted from 0: two rows from position 4 are the page 4 words 0x3C19 and 0x3D00. Sent from
  // table C as well, they would overwrite or repeat what the read-out list sets.
  if (d.drop_table_c_sensor_pair) s.table_c_drop_at = 4, s.table_c_drop = 2;
  return r;
}

// In `min_frame` a third value of 0 gives the height plus the second value, 2048 + 160 = 2208. Any
// other third value is the minimum itself, 1140 for 1024 lines and for 500.
constexpr Differences kDiffOc08{.label = "Oc08",
                                .pid = 0x14B0,
                                .min_frame = {{{1, 160, 0}, {1, 160, 1140}, {1, 160, 1140}}},
                                .usb3_index0 = {532, 934},
                                .usb3_other = {408, 450},
                                .usb2 = {5340, 2533},
                                .drop_table_c_sensor_pair = true};
constexpr Differences kDiffOc25{.label = "Oc25",
                                .pid = 0x14B4,
                                .min_frame = {{{1, 120, 0}, {1, 120, 1620}, {1, 120, 1620}}},
                                .drop_table_c_sensor_pair = true};
constexpr Differences kDiffOc31{.label = "Oc31",
                                .pid = 0x14B8,
                                .min_frame = {{{1, 120, 0}, {1, 120, 2340}, {1, 120, 2340}}},
                                .clamp_precise = true,
                                .timing_index0 = true};

// The second reduced entry is only a filler, since this model has no index 2.
constexpr WindowIsp541a kWindowOc08{.fixed_width = 2464, .start_row = 67, .reduced = {{{4, 1, 4, 1, 34}, {}}}};
constexpr WindowIsp541a kWindowOc25{
    .fixed_width = 4112, .start_row = 67, .pages_apart = true, .reduced = {{{4, 1, 4, 1, 34}, {2, 2, 2, 2, 34}}}};
constexpr WindowIsp541a kWindowOc31{.fixed_width = 4512,
                                    .vadd = 80,
                                    .round8 = false,
                                    .start_row = 75,
                                    .pages_apart = true,
                                    .reduced = {{{4, 1, 4, 1, 46}, {2, 2, 2, 2, 46}}}};

}  // namespace

const RowIoLineIsp kOc08 = Compose(uncooled_a::kUa16, kDiffOc08, kWindowOc08, {kModeOc08Index0, kModeOc08Index1, {}},
                                   {.count = 2, .set_words = 2});
const RowIoLineIsp kOc25 = Compose(uncooled_a::kUa22, kDiffOc25, kWindowOc25,
                                   {kModeOc25Index0, kModeOc25Index1, kModeOc25Index2}, {.count = 6, .set_words = 4});
const RowIoLineIsp kOc31 = Compose(uncooled_a::kUa26, kDiffOc31, kWindowOc31,
                                   {kModeOc31Index0, kModeOc31Index1, kModeOc31Index2}, {.count = 2, .set_words = 2});

// ---- Arithmetic ---------------------------------------------------------------------------

namespace {

// Needs a row with at least one resolution, as `resolutions - 1` is the upper limit. With two
// resolutions, index 2 becomes 1.
uint8_t Clamped(const RowIoLineIsp& row, uint8_t index) {
  return std::min<uint8_t>(index, uint8_t(row.resolutions - 1));
}

}  // namespace

IspStateList IspStateOf(const IspStateRow& row) {
  IspStateList list{};
  // Oc25 with count 6 and set_words 4 gives four words 0xFFFF and then two of 0. `count` has to
  // fit the record's array.
  for (uint8_t i = 0; i < row.count; ++i) list.values[i] = i < row.set_words ? 0xFFFF : 0;
  list.count = row.count;
  return list;
}

HwList ReadoutModeListIsp541a(const RowIoLineIsp& row, uint8_t index) {
  return HwList().Append(row.modes[Clamped(row, index)]);
}

WindowListsIsp541a SensorWindowIsp541a(const RowIoLineIsp& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x,
                                       uint32_t y) {
  // Must come before the lookup in `reduced`, which has entries for indices 1 and 2 only.
  index = Clamped(row, index);
  const WindowIsp541a& f = row.window;
  WindowListsIsp541a out;
  if (index == 0) {
    // 1024 lines on Oc08 give 1071, rounded down to 1064; 100 lines on Oc31 give 180 and stay so.
    // Only the sensor gets this larger height, 0x0900 gets `h` itself.
    uint32_t v = h + f.vadd;
    if (f.round8) v &= ~7u;
    const auto word = [&out](uint8_t reg, uint32_t value) { out.list.Fpga(0x1003, uncooled_a::PageWord(reg, uint8_t(value))); };
    out.list.Fpga(0x1003, 0x0403);
    word(0x20, 0);
    word(0x21, 0);
    word(0x22, y & 0xFF);
    word(0x23, (y >> 8) & 0x1F);
    word(0x24, f.fixed_width & 0xFF);
    word(0x25, f.fixed_width >> 8);
    word(0x26, v & 0xFF);
    word(0x27, (v >> 8) & 0x1F);
    // `y` has already gone to the sensor, so 0x0B00 takes the fixed start row here. For x = 64 the
    // crop is 64 / 4 + 2 = 18.
    out.list.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, x / 4 + 2).Fpga(0x0B00, f.start_row);
    return out;
  }
  HwList& pages = f.pages_apart ? out.apart : out.list;
  pages.Fpga(0x1003, 0x0400).Fpga(0x1003, 0x0500);
  // For 512 x 500 at (32, 16), index 2 of Oc25 writes 256, 1000, 18 and 16 x 2 + 34 = 66.
  const ReducedWindowIsp541a& r = f.reduced[index - 1];
  out.list.Fpga(0x0800, w / r.wdiv).Fpga(0x0900, h * r.hmul).Fpga(0x0A00, x / r.xdiv + 2);
  out.list.Fpga(0x0B00, y * r.ymul + r.yadd);
  return out;
}

// ---- Driver -------------------------------------------------------------------------------

COcIoLine::COcIoLine(const RowIoLineIsp& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CUa541a(row, model, config, path), m_isp(row) {}

COcIoLine::~COcIoLine() = default;

IspStateList COcIoLine::GetIspState() { return IspStateOf(m_isp.isp_state); }

// Calls Cam directly, past the twins' driver, so no selection is stored that the reduced indices
// would ignore.
HRESULT COcIoLine::SetBinSkipMode(int32_t mode) { return Cam::SetBinSkipMode(mode); }

HwList COcIoLine::ReadoutModeList() const { return ReadoutModeListIsp541a(m_isp, index()); }

void COcIoLine::SendWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const WindowListsIsp541a lists = SensorWindowIsp541a(m_isp, index(), w, h, x, y);
  // The page words go out first and singly; on Oc08 `apart` is empty and the whole window travels
  // in the one list.
  for (const HwTriple& t : lists.apart.triples()) (void)WriteRegister(this, t.reg, t.value);
  (void)Send(lists.list);
}

HRESULT COcIoLine::SendTableD(std::span<const HwTriple> table_d) {
  // Looks at the last row only, and tests for an empty table first because back() needs an
  // element.
  const bool ends_done = !table_d.empty() && table_d.back().reg == kIspDoneRegister;
  HRESULT hr = CUa541a::SendTableD(ends_done ? table_d.first(table_d.size() - 1) : table_d);
  if (FAILED(hr)) return hr;
  // Reached only after the rest of table D was accepted. The set-up then writes the done word that
  // was held back above, and its result becomes the result of the start.
  return IspSetupStandard(Port(), IspEnableDecision(Cam::m_config), kCodesIoLineIsp, true, DoneWrite::kAnswered);
}

// Exposure and gain again from the pipeline: the still keeps the exposure as set.
void COcIoLine::StillExposure(uint32_t /*time*/) { (void)CallExpoProcBoth(); }

// The processor on, off during a raw still.
void COcIoLine::StillEnd(uint8_t still, uint8_t raw) { (void)ostrel::IspEn(Port(), still == 0 || raw == 0); }

}  // namespace ostrel::models::onboard_isp
