#include "models/cmos_a/model_1381.h"

#include <algorithm>
#include <cmath>

#include "base/usb/vendor_request.h"
#include "models/common/stop_still_forms.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

namespace {

uint8_t Clamp3(uint8_t r) { return r > 3 ? 3 : r; }

DirectSize SizeOf(const DirectRow& row, uint8_t r) { return row.sizes[r < row.resolutions ? r : 0]; }

// The ten sensor rows of the 1381 sensor's window: hold, column-bin byte, vertical start,
// height, horizontal start and width, each as low byte and high bits.
void TenRows(HwList& l, uint16_t e, uint16_t v_start, uint16_t v, uint16_t h_start, uint16_t width) {
  l.Sensor(0x3001, 1).Sensor(0x3036, e);
  l.Sensor(0x3038, v_start & 0xFF).Sensor(0x3039, (v_start >> 8) & 7);
  l.Sensor(0x303A, v & 0xFF).Sensor(0x303B, (v >> 8) & 7);
  l.Sensor(0x303C, h_start & 0xFF).Sensor(0x303D, (h_start >> 8) & 0xF);
  l.Sensor(0x303E, width & 0xFF).Sensor(0x303F, (width >> 8) & 0xF);
}

// Eight window rows {start, size} in pairs of low byte and `mask`ed high bits from `first`.
void WindowBytes(HwList& l, uint16_t first, std::initializer_list<uint16_t> values, uint16_t mask) {
  uint16_t reg = first;
  for (uint16_t v : values) {
    l.Sensor(reg, v & 0xFF).Sensor(uint16_t(reg + 1), (v >> 8) & mask);
    reg = uint16_t(reg + 2);
  }
}

// 1381's forms: the FPGA cut (resolution 1), the sensor window twice the output (3) and
// the plain sensor window (0, 2).
enum class Form1381 : uint8_t { kCut, kDouble, kPlain };

void Window1381(HwList& l, const DirectState& s, Form1381 form, uint32_t W, uint32_t H, uint32_t x, uint32_t y) {
  const bool n = s.new_fpga;
  const uint16_t e = n ? 0x1A : 0x18;
  const uint8_t r = s.resolution;
  switch (form) {
    case Form1381::kCut:
      AddWindow(l, kWindowA200, W >> 2, H, x >> 2, y + (n ? 21 : 14));
      return;
    case Form1381::kDouble:
      TenRows(l, e, uint16_t(2 * y + 8), uint16_t(2 * H + (n ? 10 : 0)), uint16_t(2 * x + 8), uint16_t(2 * W));
      AddWindow(l, kWindowA200, W >> 2, H, 0, n ? 15 : 6);
      break;
    case Form1381::kPlain:
      TenRows(l, e, uint16_t(y + (r == 0 ? 8 : 176)), uint16_t(H + (n ? 10 : 0)), uint16_t(x + (r == 0 ? 8 : 232)),
              uint16_t(W));
      AddWindow(l, kWindowA200, W >> 2, H, 0, n ? 27 : 12);
      break;
  }
  l.Sensor(0x3001, 0);
}

}  // namespace

// ---- Arithmetic ----------------------------------------------------------------------

DirectExposure ExposureOf(const DirectRow& row, const DirectState& s, uint32_t time_us) {
  const uint8_t r = Clamp3(s.resolution);
  double k = row.clock[r];
  if (row.clock_by_skip && s.resolution != 0) k /= s.skip ? 2.0 : 4.0;
  DirectExposure e;
  e.lines = row.conversion == Conversion::kDouble ? LinesByDouble(time_us, k, s.line)
                                                  : LinesByInteger(time_us, uint32_t(k), s.line);
  const FrameRule& f = row.frame_rule[r];
  const uint32_t frame = f.less_vred ? s.full_height - s.vred : f.h_mult * s.height + f.add;
  e.timing = ShutterOf(e.lines, frame, row.margin);
  const uint32_t sh = e.timing.shutter;
  const auto shutter = [&](HwList& l) {
    l.Sensor(row.shutter, sh & 0xFF)
        .Sensor(uint16_t(row.shutter + 1), (sh >> 8) & 0xFF)
        .Sensor(uint16_t(row.shutter + 2), (sh >> 16) & row.shutter_top_mask);
  };
  HwList& l = e.rows;
  switch (row.order) {
    case ShutterOrder::kFrameFirst:
      l.Sensor(row.hold, 1);
      AddFrameLength(l, e.timing.frame);
      shutter(l);
      l.Sensor(row.hold, 0);
      break;
    case ShutterOrder::kShutterFirst:
      l.Sensor(row.hold, 1);
      shutter(l);
      AddFrameLength(l, e.timing.frame);
      l.Sensor(row.hold, 0);
      break;
    case ShutterOrder::kListThenFrame:
      e.list.Sensor(row.hold, 1);
      shutter(e.list);
      e.list.Sensor(row.hold, 0);
      AddFrameLength(l, e.timing.frame);
      break;
  }
  return e;
}

HwList GainRows(const GainForm& form, uint16_t gain_percent) {
  const uint16_t v = GainCodeOf(form.law, gain_percent);
  HwList l = CmosRows();
  if (form.hold != 0) l.Sensor(form.hold, 1);
  if (form.high != 0) {
    l.Sensor(form.low, v & 0xFF).Sensor(form.high, (v >> 8) & form.high_mask);
  } else {
    l.Sensor(form.low, v);
  }
  if (form.hold != 0) l.Sensor(form.hold, 0);
  return l;
}

uint16_t LineLengthOf(const DirectRow& row, const DirectState& s, uint16_t level) {
  const auto& table = row.lines[s.new_fpga ? 1 : 0];
  const uint16_t v = table[level <= 2 ? level : row.above_level2][s.resolution < 4 ? s.resolution : 4];
  if (s.resolution == 0 && row.hred_factor != 0) return uint16_t(v - row.hred_factor * s.hred);
  return v;
}

RoiRect AlignRoiOf(const DirectRow& row, uint8_t resolution, const RoiRect& in) {
  const RegionRule& g = row.region;
  const DirectSize size = SizeOf(row, resolution);
  const int32_t W = size.width, H = size.height;
  // Negative coordinates count as 0.
  const auto down = [](int32_t v, int32_t grid) { return std::max(v, 0) / grid * grid; };
  const auto up = [](int32_t v, int32_t grid) { return (std::max(v, 0) + grid - 1) / grid * grid; };
  RoiRect out{down(in.left, g.grid_x), down(in.top, g.grid_y), up(in.right, g.grid_x), up(in.bottom, g.grid_y)};
  if (resolution > 7 || (g.rule_mask & (1u << resolution)) == 0) return out;
  if (in == RoiRect{}) return {0, 0, W, H};
  if ((out.left == 0 && out.right == 0) || out.right - out.left < g.min_w) {
    if (W - out.right > out.left) {
      out.right = out.left + g.min_w;
    } else {
      out.left = out.right - g.min_w;
    }
  }
  if (out.bottom - out.top < g.min_h) {
    if (H - out.bottom > out.top) {
      out.bottom = out.top + g.min_h;
    } else {
      out.top = out.bottom - g.min_h;
    }
  }
  if (g.centred) {
    if (out.top > H - out.bottom) {
      out.top = H - out.bottom;
    } else {
      out.bottom = H - out.top;
    }
  }
  return out;
}

DirectWindow WindowOf(const DirectRow& row, const DirectState& s, uint32_t W, uint32_t H, uint32_t x, uint32_t y) {
  DirectWindow out;
  out.state = s;
  HwList& l = out.rows;
  const uint8_t r = s.resolution;
  switch (row.member) {
    case Direct::k1381:
      Window1381(l, s, r == 1 ? Form1381::kCut : r == 3 ? Form1381::kDouble : Form1381::kPlain, W, H, x, y);
      out.state.height = H;
      break;
    case Direct::k13C3:
      Window1381(l, s, r == 0 ? Form1381::kPlain : Form1381::kDouble, W, H, x, y);
      out.state.height = H;
      break;
    case Direct::k1107:
      if (r == 0 || r == 2) {
        TenRows(l, 0x0C, uint16_t(y + (r == 0 ? 8 : 176)), uint16_t(H), uint16_t(x + (r == 0 ? 8 : 232)), uint16_t(W));
        AddWindow(l, kWindow8200, W >> 2, H, 0, 13);
        l.Sensor(0x3001, 0);
      } else {
        AddWindow(l, kWindow8200, W >> 2, H, (x + 8) >> 2, y + 21);
      }
      out.state.height = H;
      break;
    case Direct::k110F: {
      uint32_t fx = x + 8, fy = y + 13;
      if (r == 0) {
        l.Sensor(0x3036, 0x10);
        WindowBytes(l, 0x3038, {uint16_t(y + 8), uint16_t(H)}, 3);
        WindowBytes(l, 0x303C, {uint16_t(x + 12), uint16_t(W)}, 7);
        out.state.hred = 1280 - W;
        out.state.vred = 960 - H;
        fx = 4, fy = 17;
      } else {
        out.state.hred = out.state.vred = 0;
      }
      AddWindow(l, kWindow8200, W, H, fx, fy);
      break;
    }
    case Direct::k1106:
      WindowBytes(l, 0x303C, {uint16_t(y + 8), uint16_t(H), uint16_t(x + 12), uint16_t(W)}, 7);
      AddWindow(l, kWindow8200, W, H, 0, 13);
      out.state.height = H;
      break;
    case Direct::k1208:
      if (r == 0) {
        const uint32_t Y = 2 * y + 176, Z = std::min<uint32_t>(2 * y + 2 * H + 424, 4172);
        const auto pair = [&l](uint16_t reg, uint32_t v) { l.Sensor(reg, v & 0xFF).Sensor(uint16_t(reg + 1), (v & 0xFFFF) >> 8); };
        pair(0x302C, x + 48);
        pair(0x302E, W + 24);
        pair(0x3056, H + 20);
        pair(0x3074, Y);
        pair(0x3076, 2 * H + 40);
        l.Sensor(0x30C6, Y < 276 ? 0 : 18).Sensor(0x30C7, 0);
        l.Sensor(0x30CE, Y < 276 ? 0 : 100).Sensor(0x30CF, 0);
        pair(0x30D8, Z);
        AddWindow(l, kWindowA200, W >> 3, H, 2, 12);
      } else if (r == 1) {
        AddWindow(l, kWindowA200, W >> 3, H, (x + 8) >> 3, y + 8);
      }
      out.state.height = H;
      break;
    case Direct::k128C:
      if (r == 0) {
        out.state.hred = 2592 - W;
        AddWindow(l, kWindow8200, W >> 2, H, (x + 12) >> 2, y + 39);
      } else if (r == 1) {
        out.state.hred = 1280 - W;
        AddWindow(l, kWindow8200, W >> 2, H, (x + 8) >> 2, y + 19);
      } else if (r == 2) {
        out.state.hred = 640 - W;
        AddWindow(l, kWindow8200, W >> 1, 2 * H, x >> 1, 2 * y + 13);
      }
      l.Wait(10);
      break;
    case Direct::k1108:
      out.state.hred = (r == 0 ? 3072 : 1280) - W;
      AddWindow(l, kWindow8200, W >> 2, H, (x + 4) >> 2, y + (r == 0 ? 19 : 15));
      l.Wait(10);
      break;
  }
  return out;
}

// ---- Driver --------------------------------------------------------------------------

CModel1381::CModel1381(const DirectRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmos(&m_resolution_link, row.frame->usb.endpoint, model, config, path, row.frame->usb.transfer_blocks,
            row.frame->usb.framing),
      PlUsb<CModel1381>(model, config),
      m_row(row),
      m_line(row.line),
      m_height(row.height),
      m_width(row.width) {
  PlBase::m_sensor = this;
}

CModel1381::~CModel1381() = default;

DirectState CModel1381::State() const {
  return {.resolution = m_resolution,
          .new_fpga = m_version >= m_row.new_fpga,
          .skip = m_skip.load(std::memory_order_relaxed) != 0,
          .line = line_length(),
          .height = window_height(),
          .full_height = m_full_height,
          .vred = m_vred,
          .hred = m_hred};
}

void CModel1381::Keep(const DirectState& s) {
  m_height.store(s.height, std::memory_order_relaxed);
  m_vred = s.vred;
  m_hred = s.hred;
}

HRESULT CModel1381::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, *m_row.frame->open, m_row.frame->chip_id, out);
  if (SUCCEEDED(hr)) m_version = out.version;
  return hr;
}

// Pixel bytes, the trailer length as the pipeline left it.
FrameReadPlan CModel1381::FrameRead() {
  FrameReadPlan plan = FrameReadPlanOf(*m_row.frame, m_version);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

// ---- Start, stop, still --------------------------------------------------------------

HRESULT CModel1381::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT CModel1381::InitSensor() { return RunSteps(*this, *this, m_row.init); }

HRESULT CModel1381::StopCamera() { return RunSteps(*this, *this, StopForm(m_row.frame->stop_form)); }

HRESULT CModel1381::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  m_still_index = resolution;
  m_still_on = still != 0;
  return RunSteps(*this, *this, StillForm(m_row.frame->still_form));
}

uint32_t CModel1381::Source(uint8_t src) {
  if (src == step_src::kVersion) return m_version;
  if (src == step_src::kStillOn) return m_still_on ? 1 : 0;
  return 0;
}

HRESULT CModel1381::Body(const Step& step) {
  namespace b = direct_body;
  switch (step.id) {
    case b::kReady: {
      const ReadyWait& w = m_row.ready;
      // Every read answers; only the try limit ends the wait, with its time-out line.
      const OpenForm form = {.source = ChipSource::kSensorRead,
                             .chip_reg = w.reg,
                             .read_request = GetReadRequest(),
                             .first_wait_ms = 0,
                             .interval_ms = w.pause_ms,
                             .limit_ms = 0,
                             .max_tries = w.tries,
                             .private_flag = false,
                             .mismatch_line = false,
                             .timeout_line = TimeoutLine::kShort,
                             .tag = "InitSensor"};
      return PollIdentity(*this, form, w.value);
    }
    case b::kTable: {
      HwList rows = CmosRows();
      for (const ListTriple& t : step.table) {
        if (t.reg == 0xFFFF) {
          rows.Wait(t.value);
        } else {
          rows.Sensor(t.reg, t.value);
        }
      }
      return WriteCmosRows(*this, rows, RowResults::kStopAtFailure);
    }
    case b::kModeTable: return LoadModeTable();
    case b::kProgramMode: return ProgramMode();
    case b::kFullWindow: {
      const DirectSize size = SizeOf(m_row, m_resolution);
      return ProgramWindow(size.width, size.height, 0, 0);
    }
    case b::kRequest22: return VenReq({0, 0x22, 1, 0}, nullptr, 0, nullptr, true);
    case b::kReadoutRows: {
      const bool skip = m_skip.load(std::memory_order_relaxed) != 0;
      HwList rows = CmosRows();
      if (m_resolution == 1) {
        rows.Sensor(0x3005, skip ? 1 : 0).Sensor(0x3006, skip ? 0x33 : 0x22).Sensor(0x3007, 0);
      } else {
        rows.Sensor(0x3005, 1).Sensor(0x3006, 0).Sensor(0x3007, 0x40);
      }
      return WriteCmosRows(*this, rows);
    }
    case b::kTakeTime:
      m_still_time = PlbGetExpoTime();
      m_old_index = m_resolution;
      return S_OK;
    case step_body::kSetResolution:
    case b::kSetIndex:
      m_resolution = m_still_index;
      m_resolution_link = m_resolution;
      return S_OK;
    case b::kEnterStill: {
      const uint16_t line = LineLengthOf(m_row, State(), 0);
      m_line.store(line, std::memory_order_relaxed);
      (void)bWriteFPGA(this, cmos_fpga::kLineLength, line);
      win::SleepMs(5);
      uint32_t time = PlbGetExpoTime();
      if (m_row.still_rescales) time = m_old_index != 0 ? m_still_time * 4 : m_still_time >> 2;
      return WriteExposure(time);
    }
    case b::kSpeedForced: return PlBase::SetSpeed(m_speed, true);
    case step_body::kStillRoutine: return RunSteps(*this, *this, m_row.still);
    case step_body::kTableStep: return m_row.member == Direct::k13C3 ? ProgramMode() : LoadModeTable();
    case step_body::kTableStep2: return ProgramMode();
    case step_body::kStartup: return InitSensor();
    case step_body::kExpoGain: return CallExpoProcGain();
    default: return E_NOTIMPL;
  }
}

// ---- Model routines ------------------------------------------------------------------

HRESULT CModel1381::ProgramWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const DirectWindow win = WindowOf(m_row, State(), w & 0xFFFF, h & 0xFFFF, x & 0xFFFF, y & 0xFFFF);
  (void)WriteCmosRows(*this, win.rows);
  Keep(win.state);
  m_width = w & 0xFFFF;
  // A new window brings its line length, frame size and exposure.
  const HRESULT hr = PlBase::SetSpeed(m_speed, true);
  if (m_row.frame_memory) return DdrFlush();
  return hr;
}

HRESULT CModel1381::ProgramMode() {
  const DirectMode mode = ModeOf(m_row, State());
  (void)WriteCmosRows(*this, mode.before);
  (void)WriteCmosRows(*this, mode.table, RowResults::kStopAtFailure);
  (void)WriteCmosRows(*this, mode.rows);
  const DirectSize size = SizeOf(m_row, m_resolution);
  const HRESULT hr = ProgramWindow(size.width, size.height, 0, 0);
  if (mode.tail.triples().empty()) return hr;
  return WriteCmosRows(*this, mode.tail);
}

HRESULT CModel1381::LoadModeTable() {
  return WriteCmosRows(*this, ModeTableOf(m_row, State()), RowResults::kStopAtFailure);
}

// ---- Settings ------------------------------------------------------------------------

HRESULT CModel1381::WriteExposure(uint32_t time) {
  const DirectExposure e = ExposureOf(m_row, State(), time);
  if (!e.list.triples().empty()) {
    const HRESULT hr = WriteCmosRows(*this, e.list, RowResults::kStopAtFailure);
    if (FAILED(hr)) return hr;
  }
  return WriteCmosRows(*this, e.rows);
}

HRESULT CModel1381::SetExpoTimeInternal(uint32_t time) { return WriteExposure(time); }

HRESULT CModel1381::SetExpoGainInternal(uint16_t gain) { return WriteCmosRows(*this, GainRows(m_row.gain, gain)); }

HRESULT CModel1381::SetSpeedInternal(uint16_t level, bool /*force*/) {
  HwList rows = CmosRows();
  if (m_row.frame_memory) {
    rows.Fpga(cmos_fpga::kRealTime, RealTimeValue(m_realtime_flag));
    AddFrameSize(rows, m_width, window_height());
  }
  const uint16_t line = LineLengthOf(m_row, State(), level);
  m_line.store(line, std::memory_order_relaxed);
  rows.Fpga(cmos_fpga::kLineLength, line);
  return WriteCmosRows(*this, rows);
}

RoiRect CModel1381::AlignRoi(const RoiRect& rect) { return AlignRoiOf(m_row, m_resolution, rect); }

void CModel1381::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  if (r == RoiRect{}) {
    const DirectSize size = SizeOf(m_row, m_resolution);
    r = {0, 0, size.width, size.height};
  }
  (void)ProgramWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left), uint16_t(r.top));
}

// 110F: the reduced resolution reads binned or skipped rows; the exposure follows.
HRESULT CModel1381::SetBinSkipMode(int32_t mode) {
  if (m_row.member != Direct::k110F) return CCmos::SetBinSkipMode(mode);
  HwList rows = CmosRows();
  rows.Sensor(0x3005, mode != 0 ? 1 : 0).Sensor(0x3006, mode != 0 ? 0x33 : 0x22).Sensor(0x3007, 0);
  (void)WriteCmosRows(*this, rows);
  return CallExpoProcTime();
}

HRESULT CModel1381::DdrFlush() { return m_row.frame_memory ? CmosDdrFlush(*this) : CCmos::DdrFlush(); }

HRESULT CModel1381::SetRealtime(uint8_t mode) {
  if (!m_row.frame_memory) return CCmos::SetRealtime(mode);
  m_realtime_flag = mode;
  return bWriteFPGA(this, cmos_fpga::kRealTime, RealTimeValue(mode));
}

HRESULT CModel1381::ReadFpgaVersion(uint16_t* version) {
  if (!m_row.reads_version) return CCmos::ReadFpgaVersion(version);
  return bReadFPGA(this, cmos_fpga::kVersion, version);
}

}  // namespace ostrel::models::cmos_a
