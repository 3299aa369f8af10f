#include "models/onboard_isp/chip_1252_isp.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>

#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_a10.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::onboard_isp {

using uncooled_a::ShutterTiming;
using uncooled_a::sensor1200::S8;
using uncooled_a::sensor1200::SensorTable;

namespace {

constexpr uint16_t kStream12xx = 0x0A00;  // 1 runs, 0 stops
constexpr uint16_t kConversionGainRegister = 0x0600;
constexpr uint16_t kGammaRegister1254 = 0xFA00;
constexpr uint32_t kLineClock1254 = 36;
constexpr uint32_t kMargin1254 = 2;

// No version range: the stamped trailer at every word.
constexpr ProcessorRow Processor12xx(IspCodes codes) {
  return {.ranged = false, .codes = codes, .trailer_length = 60, .clock_mhz = 98.183};
}
constexpr ProcessorRow kProcessor1252 = Processor12xx({4, 4});
constexpr ProcessorRow kProcessor1254 = Processor12xx({2, 8});
constexpr IspTrailerRows kTrailers1252 = IspTrailers(kProcessor1252);
constexpr IspTrailerRows kTrailers1254 = IspTrailers(kProcessor1254);

// ---- The 0x1252 cameras' line lengths by level and index: USB 3 with its own deep values
// at index 0 and 1, the other links doubled when deep; levels past 2 take the level-2 row.
constexpr LineCell kUsb3Lines1252[] = {{4268, 8536}, {1816, 2120}, {1448, 1448},  //
                                       {2134, 4268}, {908, 1060},  {724, 724},    //
                                       {1067, 2134}, {454, 530},   {362, 362}};
constexpr LineCell kUsb2Lines1252[] = {{24000}, {6000}, {2400},  //
                                       {18000}, {4500}, {1800},  //
                                       {12000}, {3000}, {1200}};

// The window offsets by index: old-FPGA divisor, 0xA600 new / old, 0xA800 new / old.
constexpr uncooled_a::WindowTable1252 kWindowOc27 = {{{10, 70, 28, 124, 124}, {6, 31, 21, 76, 75}, {4, 21, 21, 60, 60}}};
constexpr uncooled_a::WindowTable1252 kWindowOc29 = {{{10, 30, 12, 40, 40}, {6, 13, 11, 14, 13}, {4, 11, 11, 14, 14}}};

// ---- The 0x1254 cameras: line lengths doubled when deep on every link; levels past 3
// take the last row. Oc26 by index, CModel1256 by its readouts' columns (the square and
// the full width share one; 9 x 9 has its own).
constexpr LineCell kUsb3LinesOc26[] = {{1060}, {690}, {792},  //
                                       {752},  {510}, {666},  //
                                       {600},  {396}, {534},  //
                                       {530},  {320}, {396}};
constexpr LineCell kUsb2LinesOc26[] = {{16000}, {7000}, {4000},  //
                                       {11288}, {5974}, {3336},  //
                                       {9030},  {3584}, {2212},  //
                                       {5644},  {2800}, {1844}};
constexpr LineCell kUsb3Lines1256[] = {{1060}, {690}, {792}, {792},  //
                                       {752},  {510}, {666}, {636},  //
                                       {600},  {396}, {534}, {508},  //
                                       {530},  {320}, {396}, {396}};
constexpr LineCell kUsb2Lines1256[] = {{16000}, {7000}, {4000}, {1168},  //
                                       {11288}, {5974}, {3336}, {956},   //
                                       {9030},  {3584}, {2212}, {716},   //
                                       {5644},  {2800}, {1844}, {584}};

// `table` with each row of `changes` in place of the row writing the same sensor address.
template <size_t N>
constexpr std::array<ListTriple, N> WithRows1254(std::array<ListTriple, N> table,
                                                std::initializer_list<ListTriple> changes) {
  for (ListTriple& row : table) {
    for (const ListTriple& changed : changes)
      if (row.reg == changed.reg && (row.value >> 8) == (changed.value >> 8)) row = changed;
  }
  return table;
}

// The sensor's readout tables: the whole sensor (53 rows), 2 x 2 (51), 3 x 3 (2 x 2's with
// five rows changed) and 9 x 9 (3 x 3's with readout byte 0x0F).
constexpr ListTriple kReadoutFull1254[] = {
    S8(0x0201, 0x01), S8(0x0234, 0xF9), S8(0x023C, 0x03), S8(0x0256, 0x00), S8(0x0257, 0x00), S8(0x0258, 0x00),
    S8(0x025A, 0x42), S8(0x0260, 0x0A), S8(0x0262, 0x00), S8(0x0263, 0x04), S8(0x02A4, 0x04), S8(0x02A6, 0x08),
    S8(0x02AC, 0x0F), S8(0x02EF, 0x72), S8(0x02F0, 0x0B), S8(0x02F1, 0x0B), S8(0x02F3, 0x44), S8(0x033D, 0x74),
    S8(0x03C2, 0x10), S8(0x03C6, 0x10), S8(0x03C8, 0x3F), S8(0x03CA, 0x3F), S8(0x03CE, 0x0A), S8(0x03D2, 0x59),
    S8(0x03D6, 0x11), S8(0x03DA, 0x35), S8(0x03DE, 0x84), S8(0x03DF, 0x01), S8(0x03F4, 0x5C), S8(0x03F8, 0xBB),
    S8(0x0435, 0x5D), S8(0x0439, 0xBC), S8(0x0470, 0x3F), S8(0x0472, 0x1E), S8(0x0476, 0x0E), S8(0x0478, 0x5F),
    S8(0x047A, 0x05), S8(0x047E, 0x1E), S8(0x0482, 0x0E), S8(0x0484, 0xBF), S8(0x0486, 0x31), S8(0x04A0, 0x01),
    S8(0x04A1, 0x0F), S8(0x04A2, 0xFF), S8(0x04A3, 0x07), S8(0x04A9, 0x05), S8(0x04AB, 0x11), S8(0x0500, 0x00),
    S8(0x0502, 0x00), S8(0x050A, 0x00), S8(0x050B, 0x00), S8(0x050C, 0x00), S8(0x050D, 0x00)};
constexpr std::array<ListTriple, 51> kReadout2x2_1254 = {
    S8(0x0201, 0x06), S8(0x0234, 0xF9), S8(0x023C, 0x00), S8(0x0256, 0x00), S8(0x0257, 0x00), S8(0x0258, 0x00),
    S8(0x025A, 0x12), S8(0x0260, 0x04), S8(0x0262, 0x00), S8(0x0263, 0x00), S8(0x02AC, 0x0F), S8(0x02EF, 0x73),
    S8(0x02F0, 0x09), S8(0x02F1, 0x09), S8(0x02F3, 0x44), S8(0x033D, 0x74), S8(0x03C2, 0x10), S8(0x03C6, 0x10),
    S8(0x03C8, 0x3F), S8(0x03CA, 0x1E), S8(0x03CE, 0x19), S8(0x03D2, 0x55), S8(0x03D6, 0x1E), S8(0x03DA, 0x19),
    S8(0x03DE, 0x81), S8(0x03DF, 0x01), S8(0x03F4, 0x63), S8(0x03F8, 0xC2), S8(0x0435, 0x64), S8(0x0439, 0xC3),
    S8(0x0470, 0x3F), S8(0x0472, 0x34), S8(0x0476, 0x0A), S8(0x0478, 0x69), S8(0x047A, 0x10), S8(0x047E, 0x11),
    S8(0x0482, 0x4E), S8(0x0484, 0xC9), S8(0x0486, 0x3B), S8(0x04A0, 0x01), S8(0x04A1, 0x0E), S8(0x04A2, 0xFF),
    S8(0x04A3, 0x07), S8(0x04A9, 0x0C), S8(0x04AB, 0x11), S8(0x0500, 0x00), S8(0x0502, 0x00), S8(0x050A, 0x00),
    S8(0x050B, 0x00), S8(0x050C, 0x00), S8(0x050D, 0x00)};
constexpr std::array<ListTriple, 51> kReadout3x3_1254 = WithRows1254(
    kReadout2x2_1254, {S8(0x0201, 0x0B), S8(0x0234, 0xF3), S8(0x0256, 0x05), S8(0x0257, 0x01), S8(0x0258, 0x15)});
constexpr std::array<ListTriple, 51> kReadout9x9_1254 = WithRows1254(kReadout3x3_1254, {S8(0x0201, 0x0F)});
static_assert(std::size(kReadoutFull1254) == 53);


constexpr ListTriple kHighGain1254[] = {S8(0x03DE, 0xDA), S8(0x03DF, 0x00), S8(0x0500, 0x4D), S8(0x0502, 0xAD),
                                        S8(0x050A, 0x86), S8(0x050B, 0x10), S8(0x050C, 0x0E), S8(0x050D, 0x11)};
constexpr ListTriple kLowGain1254[] = {S8(0x03DE, 0x84), S8(0x03DF, 0x01), S8(0x0500, 0x00), S8(0x0502, 0x00),
                                       S8(0x050A, 0x00), S8(0x050B, 0x00), S8(0x050C, 0x00), S8(0x050D, 0x00)};

constexpr auto kTableJ1 = [] {
  SensorTable<23> t;
  for (const uint16_t reg : {0x023B, 0x0266, 0x0216, 0x0218, 0x0219, 0x021B, 0x021C, 0x021D, 0x021E, 0x0220, 0x0221,
                             0x0232, 0x0236, 0x0237, 0x0239, 0x023A})
    t.Set(reg, 0x00);
  t.Set(0x024F, 0x02).Set(0x0251, 0xF2).Set(0x0252, 0x04).Set(0x0255, 0x00).Set(0x02EE, 0x0F).Set(0x02B0, 0x40);
  t.Set(0x02EC, 0x95);
  return t;
}();
static_assert(kTableJ1.count == 23);
constexpr ListTriple kTableJ2[] = {S8(0x024A, 0x00), S8(0x024B, 0x00), S8(0x0209, 0x04), S8(0x0202, 0xA1),
                                   S8(0x0212, 0x00), S8(0x028E, 0x10), S8(0x0293, 0x70), S8(0x02A2, 0x02),
                                   S8(0x0458, 0x10)};
static_assert(std::size(kTableJ2) == 9);

constexpr Step Sourced(uint16_t reg, uint8_t src, OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = reg, .src = src, .fail = fail};
}

// The tables and the conversion-gain table end the start at their first failure; the
// readout mode and the single writes are not checked; a failed processor set-up ends it
// with its code, else 0xEE00 answers.
constexpr Step kStart1254[] = {step::Table(kTableJ1.rows, OnFail::kReturn),
                               step::Table(kTableJ2, OnFail::kReturn),
                               step::Body(kBodyReadoutMode1254, OnFail::kIgnore),
                               Sourced(0x0200, step_src::kDepth, OnFail::kIgnore),
                               Sourced(kConversionGainRegister, step_src::kConversionGain, OnFail::kIgnore),
                               step::Body(kBodyConversionGain1254, OnFail::kReturn),
                               step::Write(0x0800, 1, OnFail::kIgnore),
                               {.kind = StepKind::kWindow16x8, .reg = 0x0200, .value = 4, .fail = OnFail::kIgnore},
                               step::Wait(10),
                               step::Write(kStream12xx, 1, OnFail::kIgnore),
                               step::Wait(5),
                               step::Body(kBodyIspSetup12xx, OnFail::kReturn)};

// After the index is stored: the stream off, the sensor in standby, the new readout and
// its conversion-gain table, out of standby, the stream again; nothing answered.
constexpr Step kStill1254[] = {step::Write(kStream12xx, 0, OnFail::kIgnore),
                               step::Wait(3),
                               {.kind = StepKind::kWindow16x8, .reg = 0x0200, .value = 1, .fail = OnFail::kIgnore},
                               step::Wait(10),
                               step::Body(kBodyReadoutMode1254, OnFail::kIgnore),
                               step::Body(kBodyConversionGain1254, OnFail::kIgnore),
                               {.kind = StepKind::kWindow16x8, .reg = 0x0200, .value = 4, .fail = OnFail::kIgnore},
                               step::Wait(10),
                               step::Write(kStream12xx, 1, OnFail::kIgnore),
                               step::Wait(3),
                               step::Result0()};

constexpr Step kStop1254[] = {step::Write(kStream12xx, 0, OnFail::kIgnore), step::Sensor8(0x0200, 1)};

// The 0x1252 cameras' index 0-2; other indices read out as index 0.
constexpr uint8_t Mode1252(uint8_t index) { return index == 1 || index == 2 ? index : 0; }

// Oc26: the square, 2 x 2 and 3 x 3, the conversion-gain table only at index 0 (not past
// the readouts).
constexpr WindowRow1254 kWindowSquareOc26{4, 1, 732, 23};
constexpr Readout1254 kReadoutsOc26[] = {
    {.mode_word = 0, .table = kReadoutFull1254, .window = kWindowSquareOc26, .line_column = 0,
     .conversion_table = true},
    {.mode_word = 2, .table = kReadout2x2_1254, .window = {2, 2, 360, 17}, .line_column = 1,
     .conversion_table = false},
    {.mode_word = 3, .table = kReadout3x3_1254, .window = {2, 3, 242, 9}, .line_column = 2,
     .conversion_table = false}};

// CModel1256: the full width (rows h + 2), its centre square (rows h + 4), 2 x 2, 3 x 3
// and 9 x 9; the first two read the whole sensor and take the conversion-gain table, which
// an index past them also does, with the 9 x 9 line column.
constexpr WindowRow1254 kWindowFull1256{2, 1, 68, 23};
constexpr Readout1254 kReadouts1256[] = {
    {.mode_word = 0, .table = kReadoutFull1254, .window = kWindowFull1256, .line_column = 0,
     .conversion_table = true},
    {.mode_word = 0, .table = kReadoutFull1254, .window = {4, 1, 732, 23}, .line_column = 0,
     .conversion_table = true},
    {.mode_word = 2, .table = kReadout2x2_1254, .window = {2, 2, 28, 17}, .line_column = 1,
     .conversion_table = false},
    {.mode_word = 3, .table = kReadout3x3_1254, .window = {2, 3, 16, 9}, .line_column = 2,
     .conversion_table = false},
    {.mode_word = 4, .table = kReadout9x9_1254, .window = {2, 9, 0, 9}, .line_column = 3,
     .conversion_table = false}};

}  // namespace

HRESULT SendEachRow(CUsb& usb, const HwList& list) {
  HRESULT hr = S_OK;
  for (const HwTriple& t : list.triples()) hr = WriteRegister(&usb, t.reg, t.value);
  return hr;
}

const Row12xx kOc26{.frame = IspFrameRow("Oc26", 0x128D, 0x128E, kChipId1254, kTrailers1254, &kOpenUsb1254),
                    .processor = kProcessor1254,
                    .sensor = Sensor12xx::k1254,
                    .lines = {.usb3 = kUsb3LinesOc26, .usb2 = kUsb2LinesOc26, .columns = 3},
                    .window = {},
                    .s1254 = {.readouts = kReadoutsOc26,
                              .past = {.mode_word = 0, .table = kReadoutFull1254, .window = kWindowSquareOc26,
                                       .line_column = 0, .conversion_table = false},
                              .min_lines = 0,
                              .host_tone_curve = false,
                              .version_at_query = true,
                              .table_after_refused_register = false}};
const Row12xx kOc27{.frame = IspFrameRow("Oc27", 0x1252, 0x1253, uncooled_a::kChipId1252, kTrailers1252),
                    .processor = kProcessor1252,
                    .sensor = Sensor12xx::k1252,
                    .lines = {.usb3 = kUsb3Lines1252, .usb2 = kUsb2Lines1252, .columns = 3},
                    .window = kWindowOc27,
                    .s1254 = {}};
const Row12xx kOc29{.frame = IspFrameRow("Oc29", 0x1254, 0x1255, uncooled_a::kChipId1252, kTrailers1252),
                    .processor = kProcessor1252,
                    .sensor = Sensor12xx::k1252,
                    .lines = {.usb3 = kUsb3Lines1252, .usb2 = kUsb2Lines1252, .columns = 3},
                    .window = kWindowOc29,
                    .s1254 = {}};
// The roster's frame row (chip id 0x1254, no version word at open, the 60-byte trailer).
const Row12xx kCModel1256{.frame = CModelFrameRow("CModel1256"),
                          .processor = kProcessor1254,
                          .sensor = Sensor12xx::k1254,
                          .lines = {.usb3 = kUsb3Lines1256, .usb2 = kUsb2Lines1256, .columns = 4},
                          .window = {},
                          .s1254 = {.readouts = kReadouts1256,
                                    .past = {.mode_word = 0, .table = kReadoutFull1254, .window = kWindowFull1256,
                                             .line_column = 3, .conversion_table = true},
                                    .min_lines = 2,
                                    .host_tone_curve = true,
                                    .version_at_query = false,
                                    .table_after_refused_register = true}};

// ---- Arithmetic ---------------------------------------------------------------------------

// A column past the table reads as column 0.
uint32_t LineLength12xx(const LineTable12xx& table, uint16_t level, bool usb3, uint8_t column, bool deep) {
  const std::span<const LineCell> cells = usb3 ? table.usb3 : table.usb2;
  const size_t levels = cells.size() / table.columns;
  const LineCell& c = cells[std::min<size_t>(level, levels - 1) * table.columns + (column < table.columns ? column : 0)];
  if (!deep) return c.bits8;
  return c.deep != 0 ? c.deep : 2u * c.bits8;
}

uint32_t LineLength12xx(const Row12xx& row, uint16_t level, bool usb3, uint8_t index, bool deep) {
  const uint8_t column = row.sensor == Sensor12xx::k1254 ? ReadoutOf(row.s1254, index).line_column : Mode1252(index);
  return LineLength12xx(row.lines, level, usb3, column, deep);
}

ShutterTiming Exposure1254(const Sensor1254Row& sensor, uint32_t time_us, uint32_t line_length,
                           uint32_t window_height) {
  const ShutterTiming t =
      uncooled_a::ShutterCountBack(time_us, kLineClock1254, line_length, window_height + 32, kMargin1254);
  if (t.lines >= sensor.min_lines) return t;
  return uncooled_a::CountBackLines(sensor.min_lines, window_height + 32, kMargin1254);
}

HwList ExposureList1254(const ShutterTiming& timing) {
  HwList l;
  cooled_a::SensorByte(l, 0x0207, timing.shutter & 0xFF);
  cooled_a::SensorByte(l, 0x0208, (timing.shutter >> 8) & 0x0F);
  return l.Fpga(0x4000, timing.frame >> 16).Fpga(0x5000, timing.frame & 0xFFFF);
}

HwList GainList1254(uint32_t gain_percent) {
  const uint16_t code = GainCodeOf(kInverse12BitGain, gain_percent);
  HwList l;
  for (const uint16_t reg : {uint16_t(0x0275), uint16_t(0x0277)}) {
    cooled_a::SensorByte(l, reg, code & 0xFF);
    cooled_a::SensorByte(l, uint16_t(reg + 1), (code >> 8) & 0x0F);
  }
  return l;
}

HwList WindowList1254(const Sensor1254Row& sensor, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return WindowList1254(ReadoutOf(sensor, index).window, w, h, x, y);
}

HwList WindowList1254(const WindowRow1254& r, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const uint32_t rows = h + r.rows_add, start = y * r.row_factor + 51;
  HwList l;
  cooled_a::SensorByte(l, 0x020E, start & 0xFF);
  cooled_a::SensorByte(l, 0x020F, (start >> 8) & 0x0F);
  cooled_a::SensorByte(l, 0x0210, rows & 0xFF);
  cooled_a::SensorByte(l, 0x0211, (rows >> 8) & 0x0F);
  // Row by row: GCC 12 at -O2 reports a false overflow in a range insert here.
  const HwList isp = IspWindowList(w, h, (x + r.column) >> 2, r.row_offset);
  for (const HwTriple& t : isp.triples()) l.Add(t);
  return l;
}

RoiRect AlignRoi1254(const RoiRect& rect, uint32_t width, uint32_t height) {
  return AlignRegion(rect, {.column_step = 4, .row_step = 2, .min_width = 32, .min_height = 32}, int32_t(width),
                     int32_t(height));
}

std::span<const ListTriple> ConversionGainTable1254(bool high) {
  if (high) return kHighGain1254;
  return kLowGain1254;
}

// ---- Driver -------------------------------------------------------------------------------

COc12xx::COc12xx(const Row12xx& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<COc12xx>(row.frame, model, config, path), m_row(row) {}

COc12xx::~COc12xx() = default;

const OstrelResolution& COc12xx::Size(uint8_t index) const {
  const size_t modes = On1254() ? m_row.s1254.readouts.size() : 3;
  return Cam::m_model->info.res[On1254() ? (index < modes ? index : 0) : Mode1252(index)];
}

uint32_t COc12xx::GetCaps() { return CUsb::GetCaps() | (m_row.s1254.host_tone_curve ? kCapHostToneCurve : 0); }

uint32_t COc12xx::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case step_src::kConversionGain: return PlbGetCG() != 0 ? 1 : 0;
    default: return 0;
  }
}

HRESULT COc12xx::Body(const Step& step) {
  switch (step.id) {
    case uncooled_a::kBody1200Speed: return SetSpeed(m_speed, true);
    case uncooled_a::kBody1200ReadoutMode:
    case kBodyReadoutMode1254: return WriteReadoutMode();
    case kBodyConversionGain1254: return WriteConversionGainTable(PlbGetCG() != 0);
    case kBodyIspSetup12xx: return IspSetup();
    default: return E_NOTIMPL;
  }
}

// With the host's tone curve the gamma goes off again, unchecked, before 0xEE00 answers.
HRESULT COc12xx::IspSetup() {
  const IspCodes codes = CodesOf(m_row.processor, m_version, index());
  if (!m_row.s1254.host_tone_curve)
    return IspSetupStandard(Port(), IspEnableDecision(Cam::m_config), codes, true, DoneWrite::kAnswered);
  const HRESULT hr = IspInitByRule(Port(), Cam::m_config, codes);
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, kGammaRegister1254, 0);
  return WriteRegister(this, kIspDoneRegister, 1);
}

// ---- Start, stop, still -------------------------------------------------------------------

// The 0x1252 cameras: Ua25's start, then the processor; a failed Ua25 start is answered
// before the processor is touched.
HRESULT COc12xx::InitSensor() {
  if (On1254()) return RunSteps(*this, *this, kStart1254);
  const HRESULT hr = RunSteps(*this, *this, uncooled_a::kUa25.start);
  if (FAILED(hr)) return hr;
  return IspSetup();
}

void COc12xx::ShutdownCamera() {
  (void)RunSteps(*this, *this, On1254() ? std::span<const Step>(kStop1254) : uncooled_a::kUa25.stop);
}

HRESULT COc12xx::StartSensor() { return S_OK; }

HRESULT COc12xx::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  return RunSteps(*this, *this, On1254() ? std::span<const Step>(kStill1254) : uncooled_a::kUa25.still);
}

// 0x1252: the mode word and Ua25's five sensor bytes (stopping at the first refusal), the
// camera window with this model's offsets (nothing checked), the speed, which is
// answered. 0x1254: the readout's mode word and table (stopping at the first refusal),
// the window of the index's whole frame.
HRESULT COc12xx::WriteReadoutMode() {
  if (On1254()) {
    const Readout1254& readout = ReadoutOf(m_row.s1254, index());
    const OstrelResolution& size = Size(index());
    (void)WriteRegister(this, 0x2000, readout.mode_word);
    (void)SendHostPairs(*this, *this, readout.table);
    return WriteWindow(size.width, size.height, 0, 0);
  }
  const uint8_t m = Mode1252(index());
  const OstrelResolution& size = Size(m);
  (void)WriteRegister(this, 0x2000, m);
  (void)SendPairs(uncooled_a::ReadoutModeList1252(m));
  (void)SendEachRow(*this, uncooled_a::WindowList1252(m, size.width, size.height, m_version, m_row.window));
  return SetSpeed(m_speed, true);
}

// No write checked; the speed (with the exposure on the new height) is answered.
HRESULT COc12xx::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  (void)SendEachRow(*this, WindowList1254(m_row.s1254, index(), w, h, x, y));
  return SetSpeed(m_speed, true);
}

HRESULT COc12xx::WriteConversionGainTable(bool high) {
  if (!On1254() || !ReadoutOf(m_row.s1254, index()).conversion_table) return S_OK;
  return SendHostPairs(*this, *this, ConversionGainTable1254(high));
}

// The register follows the level in every readout, the sensor tables only in those that
// take them. The first refusal is answered so the caller knows the camera kept its old
// gain (the setting stays for the next start).
HRESULT COc12xx::SetConversionGain(int32_t level) {
  if (!On1254()) return uncooled_a::UncooledModel<COc12xx>::SetConversionGain(level);
  const HRESULT reg = WriteRegister(this, kConversionGainRegister, uint16_t(level & 0xFF));
  if (FAILED(reg) && !m_row.s1254.table_after_refused_register) return reg;
  const HRESULT table = WriteConversionGainTable(level != 0);
  return FAILED(reg) ? reg : table;
}

// ---- Speed, depth, version ----------------------------------------------------------------

// L is stored before the write: the exposure that follows uses it even when the write fails.
HRESULT COc12xx::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength12xx(m_row, level, Usb3(), index(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

void COc12xx::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

HRESULT COc12xx::ReadFpgaVersion(uint16_t* version) {
  if (m_row.s1254.version_at_query) return cooled_a::ReadFpgaVersionNow(*this, version);
  return uncooled_a::UncooledModel<COc12xx>::ReadFpgaVersion(version);
}

// ---- Exposure, gain, region -----------------------------------------------------------------

// Every write goes out; only the frame length's low word is answered.
HRESULT COc12xx::SetExpoTimeInternal(uint32_t time) {
  if (On1254())
    return SendEachRow(*this, ExposureList1254(Exposure1254(m_row.s1254, time, line_length(), window_height())));
  return SendEachRow(*this, uncooled_a::ExposureList1200(
                                uncooled_a::Exposure1200(uncooled_a::kUa25, time, line_length(), index())));
}

HRESULT COc12xx::SetExpoGainInternal(uint16_t gain) {
  if (On1254()) return SendPairs(GainList1254(gain));
  return SendEachRow(*this, uncooled_a::GainList1200(uncooled_a::GainLaw1200::kDoubleQuotient, gain));
}

// The 0x1252 cameras keep the base's rule and write nothing.
RoiRect COc12xx::AlignRoi(const RoiRect& rect) {
  if (!On1254()) return uncooled_a::UncooledModel<COc12xx>::AlignRoi(rect);
  const OstrelResolution& full = Size(index());
  return AlignRoi1254(rect, full.width, full.height);
}

// All zero: the index's whole frame. The column is counted from the readout's right edge.
void COc12xx::WriteRoiRegisters(const RoiRect& rect) {
  if (!On1254()) return uncooled_a::UncooledModel<COc12xx>::WriteRoiRegisters(rect);
  const OstrelResolution& full = Size(index());
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), full.width - uint32_t(r.right),
                    uint32_t(r.top));
}

}  // namespace ostrel::models::onboard_isp
