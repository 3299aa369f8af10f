#include "models/common/family_1920.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_b_model.h"
#include "models/common/family_a10.h"
#include "models/common/group_b_frame_rows.h"
#include "models/common/group_c_bodies.h"
#include "models/common/open_stop_1920.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

// The four sensor tables. Known rows: the reset and stream stop, the pause of the tables
// with the conversion gain off, the line and frame length defaults (half the base line
// length, the fewest rows + 4) and the closing 0x5901. The clock set-up (0x36E9, 0x36F9)
// and the analogue rows are sensor settings not known here: placeholder values, the
// analogue ones at 0x4500 + k, kept clear of every register the driver itself writes
// (stream, trigger, line and frame lengths, exposure, gain). Replace them with the sensor
// maker's settings when a real camera is at hand; the simulator takes any value.
struct Table1920 {
  bool cg_on;
  uint16_t half_line, vts;
  uint8_t fillers;
};
constexpr Table1920 kTables1920[2][2] = {
    {{false, 1054, 1260, 70}, {true, 1581, 2560, 61}},  // mode 0: gain off (80 rows), on (70)
    {{false, 1054, 640, 65}, {true, 1581, 1280, 71}},   // mode 1: gain off (75 rows), on (80)
};
constexpr uint8_t Placeholder1920(uint16_t reg, uint8_t table) { return uint8_t((reg * 37u + 0x11u + table * 7u) & 0xFF); }

}  // namespace

HwList ModeTable1920(uint8_t mode, bool cg_on) {
  const uint8_t m = mode == 0 ? 0 : 1;
  const Table1920& t = kTables1920[m][cg_on ? 1 : 0];
  const uint8_t id = uint8_t(m * 2 + (cg_on ? 1 : 0));
  HwList l(kTargetSensor60);
  l.Sensor(0x0103, 1);
  if (!t.cg_on) l.Wait(5);
  l.Sensor(0x0100, 0);
  l.Sensor(0x36E9, Placeholder1920(0x36E9, id)).Sensor(0x36F9, Placeholder1920(0x36F9, id));
  l.Sensor(0x320C, t.half_line >> 8).Sensor(0x320D, t.half_line & 0xFF);
  l.Sensor(0x320E, t.vts >> 8).Sensor(0x320F, t.vts & 0xFF);
  for (uint16_t k = 0; k < t.fillers; ++k) l.Sensor(uint16_t(0x4500 + k), Placeholder1920(uint16_t(0x4500 + k), id));
  return l.Sensor(0x5901, Placeholder1920(0x5901, id));
}

uint32_t LineLengthBase1920(const Link1920& link) {
  if (!link.usb3) return link.deep ? 42160 : 21080;
  if (link.cg_on) return 3162;
  return link.mode == 0 && link.deep ? 3011 : 2108;
}

uint32_t LineLength1920(uint32_t base, uint32_t bandwidth) {
  const uint32_t b = std::clamp<uint32_t>(bandwidth, 1, 100);
  uint32_t l = uint32_t(std::min<uint64_t>(uint64_t(base) * 100 / b, 0xFFFE));
  if (l & 1) ++l;
  return l == 0 ? 2 : l;
}

uint32_t MinRows1920(uint8_t mode, bool cg_high) {
  if (mode == 0) return cg_high ? 2556 : 1256;
  if (mode == 1) return cg_high ? 1276 : 636;
  return 636;
}

uint32_t SequencerMinRows1920(uint8_t mode) { return mode == 0 ? 1255 : 636; }

uint32_t PreciseRows1920(uint32_t precise, uint32_t line_length) {
  if (precise == 0 || line_length == 0) return 0;
  // The precise value is in tenths of a frame per second: the clock counts ten times over.
  constexpr double kTenClocks = 10.0 * kSensorClock1920;
  const double l = line_length;
  const double g = std::trunc(kTenClocks / precise / l - 30 / (l * 10000000.0 / kTenClocks) - 4);
  if (g <= 0) return 0;
  return g >= 0xFFFF ? 0xFFFF : uint32_t(g);
}

Exposure1920 Exposure1920Of(uint32_t time_us, uint32_t line_length, uint32_t precise, uint32_t min_rows,
                            bool rounded) {
  Exposure1920 e;
  e.ticks = TicksOf(time_us, kIoClock1920);
  const int64_t stretch = rounded ? cooled_c::ExpoTimeToLines3(time_us, line_length, min_rows)
                                  : cooled_c::ExpoTimeToLines2(time_us, line_length, min_rows);
  const int64_t stretched = int64_t(line_length) + stretch;
  e.line = stretched < int64_t(line_length) ? line_length : uint32_t(std::min<int64_t>(stretched, 0xFFFFFFFE));
  if (e.line & 1) ++e.line;
  // A line length of 0 with no exposure leaves m at 0: no rows rather than a division by 0.
  e.rows = e.line == 0 ? 0 : uint16_t(uint64_t(std::trunc(time_us / (e.line * 1000000.0 / kSensorClock1920))));
  e.frame = std::min<uint32_t>(std::max({min_rows, PreciseRows1920(precise, line_length), uint32_t(e.rows)}), 0xFFFB);
  e.vts = e.frame + 4;
  e.frame_ticks = uint64_t(e.line) * e.vts * 27000000ull / kSensorClock1920;
  e.shutter_ticks = uint32_t(std::trunc(4.0 * e.line * 27000000.0 / kSensorClock1920));
  // The delay after the exposure; an exposure longer than the frame waits none, never the
  // wrapped count of a negative difference.
  e.delay = e.frame_ticks > e.ticks ? e.frame_ticks - e.ticks : 0;
  return e;
}

namespace {
uint32_t SensorLine(const Exposure1920& e) { return std::min<uint32_t>(e.line, 0x1FFFF) / 2; }
HwList& Words48(HwList& l, std::array<uint16_t, 3> regs, uint64_t value) {
  const TickWords w = SplitTicks(value, TickWidth::k48);
  return l.Fpga(regs[0], w.top).Fpga(regs[1], w.high).Fpga(regs[2], w.low);
}
}  // namespace

HwList ExposureList1920(const Exposure1920& e) {
  const uint32_t half_line = SensorLine(e);
  const uint32_t half_rows = e.rows / 2u;
  HwList l(kTargetSensor60);
  l.Sensor(0x320C, (half_line >> 8) & 0xFF).Sensor(0x320D, half_line & 0xFF);
  l.Sensor(0x322E, (e.frame >> 8) & 0xFF).Sensor(0x322F, e.frame & 0xFF);
  l.Sensor(0x3230, 0).Sensor(0x3231, 4);
  l.Sensor(0x320E, (e.vts >> 8) & 0xFF).Sensor(0x320F, e.vts & 0xFF);
  l.Sensor(0x3E00, (half_rows >> 12) & 0x0F).Sensor(0x3E01, (half_rows >> 4) & 0xFF).Sensor(0x3E02, (half_rows & 0x0F) << 4);
  l.Sensor(0x0100, 1);
  Words48(l, {0x0700, 0x0500, 0x0600}, e.frame_ticks);
  FpgaWords32(l, 0xEC30, 0xEC31, e.shutter_ticks);
  const TickWords ticks = SplitTicks(e.ticks, TickWidth::k32);
  l.Fpga(0xEC06, ticks.high).Fpga(0xEC10, ticks.low);
  return Words48(l, {0xEC24, 0xEC0C, 0xEC25}, e.delay);
}

HwList SequencerExpoList1920(uint16_t index, const Exposure1920& e) {
  HwList l(kTargetSensor60);
  l.Fpga(0xEC52, index).Fpga(0xEC62, SensorLine(e)).Fpga(0xEC63, e.frame).Fpga(0xEC64, 4).Fpga(0xEC67, e.vts);
  l.Fpga(0xEC66, e.rows / 2u);
  Words48(l, {0xEC65, 0xEC49, 0xEC4A}, e.frame_ticks);
  return Words48(l, {0xEC44, 0xEC45, 0xEC46}, e.ticks);
}


HwList GainList1920(uint32_t gain_percent) {
  HwList l(kTargetSensor60);
  l.Sensor(0x363E, 0x02).Sensor(0x3301, 0x20);
  if (gain_percent < 1900)
    l.Sensor(0x3633, gain_percent < 950 ? 0x33 : 0x43).Sensor(0x3622, 0xF0).Sensor(0x362C, 0xF2).Sensor(0x3638, 0x0C).Sensor(0x3630, 0xD0);
  else
    l.Sensor(0x3633, 0x55).Sensor(0x3622, 0x00).Sensor(0x362C, 0x02).Sensor(0x3638, 0x1D).Sensor(0x3630, 0xA0);
  const GainCodes1920 c = GainCodeOf(kCoarseFine40, gain_percent);
  return l.Sensor(0x3E08, c.coarse).Sensor(0x3E09, c.fine);
}

HwList SequencerGainList1920(uint16_t index, uint32_t gain_percent) {
  const GainCodes1920 c = GainCodeOf(kCoarseFine40, gain_percent);
  HwList l(kTargetSensor60);
  return l.Fpga(0xEC52, index).Fpga(0xEC42, c.coarse).Fpga(0xEC43, c.fine);
}

uint16_t ConversionGainWord1920(bool colour, int32_t gain) {
  if (colour) return gain != 0 ? 1 : 0;
  return gain == 0 ? 0 : gain == 1 ? 1 : 2;
}

HwList WindowList1920(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l(kTargetSensor60);
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, x / 4).Fpga(0x0B00, y);
}

Ddr1920 Ddr1920Of(uint32_t w, uint32_t h, bool deep, bool realtime) {
  // The same ring and transfer rows as the 3200 x 2200 later board's frame memory.
  const cooled_c::DdrFrames3200 d = cooled_c::DdrFrames3200Of(w, h, deep, realtime);
  Ddr1920 out{.frames = d.frames, .rows = HwList(kTargetSensor60)};
  out.rows.Append(d.ring.triples()).Append(d.transfer.triples());
  return out;
}

void ModeFrame1920(uint8_t mode, int32_t& width, int32_t& height) {
  width = mode == 1 ? 960 : 1920;
  height = mode == 1 ? 600 : 1200;
}

RoiRect AlignRoi1920(const RoiRect& rect, uint8_t mode) {
  int32_t w = 0, h = 0;
  ModeFrame1920(mode, w, h);
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, w, h);
}

// ---- Driver -------------------------------------------------------------------------------

const Sensor1920Row kTB11{.frame = *FrameRowOf("TB11"), .board = BoardControlRowOf("TB11")};
const Sensor1920Row kTB12{.frame = *FrameRowOf("TB12"), .board = BoardControlRowOf("TB12"),
                          .variant = {.colour = true}};

CTb1920::CTb1920(const Sensor1920Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : Sensor1920Io(row.frame, *row.board, kIoClock1920, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kIoClock1920;
  m_trigger_source = 5;  // the software trigger
  StoreLineLength(2108);
  StoreWindow(1920, 1200);
}

CTb1920::~CTb1920() = default;

HRESULT CTb1920::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = cooled_c::OpenUsb1920(*this, out);
  if (SUCCEEDED(hr)) m_version = out.version;
  return hr;
}

void CTb1920::ShutdownCamera() { (void)cooled_c::StopSensor1920(*this); }

HRESULT CTb1920::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, kFrames1920, 0);
  win::SleepMs(1);
  (void)WriteModeTable1920();
  (void)HoldSensor();
  FullWindow();
  (void)DdrFlush();
  const HRESULT hr = WriteRegister(this, kFrames1920, 0xFFFF);
  win::SleepMs(1);
  return hr;
}

}  // namespace ostrel::models::cooled_b
