#include "models/cmos_b/model_113e.h"

#include "base/sensor/isp_registers.h"
#include "base/usb/usb_requests.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/roi_align.h"
#include "models/frame/trailer_form.h"
#include "models/frame/usb_constants.h"
#include "models/common/onboard_isp.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr Row113E kRow113E{.label = "CModel113E"};

constexpr Resolution1168 kResolutions113E[] = {{4640, 3506}, {3360, 2526}, {2304, 1750}, {1536, 1168}};

// One speed level's line lengths by column.
struct SpeedRow113E {
  uint16_t full8, full_deep, binned, binned_deep, third;
};
// [USB 3, USB 2][level]
constexpr SpeedRow113E kSpeed113E[2][4] = {
    {{7800, 6480, 2820, 2820, 1950},
     {2640, 3240, 1380, 1380, 1260},
     {1020, 2160, 900, 900, 960},
     {720, 1440, 660, 780, 780}},
    {{30000, 30000, 6960, 6960, 6300},
     {15000, 15000, 4630, 4630, 3690},
     {10200, 10200, 3480, 3480, 2640},
     {8100, 8100, 3200, 3200, 2100}},
};

// The open: camera identity at 0xFFFF for 2 s, then the feature byte and the FPGA version
// (whose read answers the open).
constexpr OpenTailStep kOpenTail113E[] = {{.op = OpenTailOp::kRevisionByte},
                                          {.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm kOpen113E{.source = ChipSource::kRegister, .chip_reg = 0xFFFF, .limit_ms = 2000,
                             .tail = kOpenTail113E};

// 52 bytes follow every frame; nothing in them is decoded.
constexpr VersionedTrailer kTrailer113E[] = {{0, {.length = 52, .decodes = false}}};

constexpr UsbConstants kUsb113E = UsbConstantsOf(SensorBase::kSonyCmos);

uint16_t U16Of113E(uint32_t v) { return uint16_t(v); }

}  // namespace

// ---- Arithmetic ---------------------------------------------------------------------------

Resolution1168 ResolutionOf113E(uint8_t index) {
  constexpr uint8_t kLast = uint8_t(std::size(kResolutions113E) - 1);
  return kResolutions113E[index > kLast ? kLast : index];
}

uint32_t FrameLength113E(uint8_t index, uint32_t window_height) {
  if (index == 2) return 2051;
  if (index == 3) return 1540;
  return window_height + 101;
}

uint32_t LineLength113E(bool usb3, uint16_t level, uint8_t index, bool deep) {
  uint16_t line = uint16_t(kStartLine1168);
  if (level <= 3) {
    const SpeedRow113E& row = kSpeed113E[usb3 ? 0 : 1][level];
    if (index <= 1) {
      line = deep ? row.full_deep : row.full8;
    } else if (index == 2) {
      line = deep ? row.binned_deep : row.binned;
    } else {
      line = row.third;
    }
  }
  if (deep && !usb3) line = U16Of113E(uint32_t(line) * 2);
  return line;
}

HwList ReadoutMode113E(uint8_t index) {
  HwList rows;
  if (index <= 1) {
    rows.Fpga(0x2000, 0).Fpga(0x1200, 1);
  } else if (index == 2) {
    rows.Fpga(0x2000, 1).Fpga(0x1200, 2);
  } else if (index == 3) {
    rows.Fpga(0x2000, 2).Fpga(0x1200, 3);
  }
  return rows;
}

HwList ModeFinishList113E() {
  HwList rows;
  rows.Sensor(0x002D, 0x1041).Sensor(0x01CC, 0).Sensor(0x02CC, 0);
  return rows;
}

HwList WindowList113E(bool new_fpga, uint8_t index, uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  HwList rows;
  if (index <= 1) {
    const uint16_t y1 = index == 0 ? y : U16Of113E(y + 490);
    const uint16_t x1 = index == 0 ? x : U16Of113E(x + 648);
    // The sensor reads the window's rows through its 8-bit bank at either depth.
    rows.Sensor(0x0218, U16Of113E(h + 28))
        .Sensor(0x021C, U16Of113E(h + 29))
        .Sensor(0x021E, U16Of113E(h + 28))
        .Sensor(0x02DC, U16Of113E(y1 + 34))
        .Sensor(0x02DD, U16Of113E(y1 + h + 49))
        .Wait(10);
    if (new_fpga) {
      rows.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, U16Of113E(x1 / 4 + 17));
    } else {
      rows.Fpga(0xA200, w / 8).Fpga(0xA400, h).Fpga(0xA600, U16Of113E(x1 / 8 + 8));
    }
    rows.Fpga(0xA800, 15);
  } else if (index <= 3) {
    if (new_fpga) {
      rows.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, U16Of113E(x / 4 + 18));
      rows.Fpga(0xA800, U16Of113E(y + (index == 2 ? 9 : 7)));
    } else {
      rows.Fpga(0xA200, w / 6).Fpga(0xA400, h).Fpga(0xA600, U16Of113E(x / 6 + 11)).Fpga(0xA800, U16Of113E(y + 9));
    }
  }
  return rows;
}

RoiRect AlignRoi113E(const RoiRect& rect, uint8_t index) {
  const Resolution1168 r = ResolutionOf113E(index);
  const RoiGrid grid{.column_step = 24, .row_step = 2, .min_width = 240, .min_height = 240, .snap_only = index > 1};
  return AlignRegion(rect, grid, r.width, r.height);
}

// ---- The driver ---------------------------------------------------------------------------

const Row113E& RowCModel113E() { return kRow113E; }

CModel113E::CModel113E(const Row113E& /*row*/, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CSonyCmos(&m_resolution_link, kUsb113E.endpoint, model, config, path, kUsb113E.transfer_blocks,
                kUsb113E.framing),
      PlUsb<CModel113E>(model, config) {
  PlBase::m_sensor = this;
}

CModel113E::~CModel113E() = default;

bool CModel113E::usb3() const { return PlBase::m_model != nullptr && (PlBase::m_model->info.flag & 0x40) != 0; }

HRESULT CModel113E::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, kOpen113E, kCameraId1168, out);
  if (SUCCEEDED(hr)) m_version = out.version;
  return hr;
}

FrameReadPlan CModel113E::FrameRead() {
  FrameReadPlan plan = TrailerPlan(kTrailer113E, m_version);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.still_reads = 2;
  return plan;
}

HRESULT CModel113E::SetExpoTimeInternal(uint32_t time) {
  const uint32_t frame = FrameLength113E(Index(), window_height());
  return WriteRows(ExposureList1168(ExposureOf1168(time, line_length(), frame, kClocks113E)));
}

HRESULT CModel113E::SetExpoGainInternal(uint16_t gain) {
  return WriteRows(GainList1168(GainCode1168(gain, -9.0)));
}

HRESULT CModel113E::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t line = LineLength113E(usb3(), level, Index(), deep());
  m_line.store(line, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(line));
}

HRESULT CModel113E::SetReadoutWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  if (Index() <= 1) m_window_h.store(h, std::memory_order_relaxed);
  (void)WriteRows(WindowList113E(new_fpga(), Index(), w, h, x, y));
  return PlBase::SetSpeed(m_speed, true);
}

RoiRect CModel113E::AlignRoi(const RoiRect& rect) { return AlignRoi113E(rect, Index()); }

HRESULT CModel113E::ApplyRoi(const RoiRect& rect) {
  const Resolution1168 r = ResolutionOf113E(Index());
  RoiRect g = rect;
  if (g == RoiRect{}) g = {0, 0, r.width, r.height};
  return SetReadoutWindow(uint16_t(g.right - g.left), uint16_t(g.bottom - g.top), uint16_t(g.left), uint16_t(g.top));
}

void CModel113E::SetHighBitDepth(bool f) {
  (void)WriteRegister(this, kDepthReg1168, f ? 1 : 0);
  (void)PlBase::SetSpeed(m_speed, true);
}

// The version the open read.
HRESULT CModel113E::ReadFpgaVersion(uint16_t* version) {
  if (version != nullptr) *version = m_version;
  return S_OK;
}

HRESULT CModel113E::SelectReadoutMode() {
  (void)WriteRows(ReadoutMode113E(Index()));
  win::SleepMs(50);
  const Resolution1168 r = ResolutionOf113E(Index());
  return SetReadoutWindow(r.width, r.height, 0, 0);
}

HRESULT CModel113E::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  HRESULT hr = WriteRows(WakeList1168(), true);
  if (FAILED(hr)) return hr;
  (void)SelectReadoutMode();
  hr = WriteRows(ModeFinishList113E(), true);
  if (FAILED(hr)) return hr;
  HwList run;
  run.Fpga(kDepthReg1168, deep() ? 1 : 0).Wait(20).Sensor(0x000A, 1).Fpga(kFrameOutput1168, 0).Fpga(kFrameOutput1168, 0xFFFF);
  hr = WriteRows(run);
  if (FAILED(hr)) return hr;
  return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), 1, 1);
}

HRESULT CModel113E::StopCamera() {
  (void)WriteRegister(this, kFrameOutput1168, 0);
  (void)WriteSensorRegPair(this, 0x0000, 0);
  return S_OK;
}

// A resolution change or still: the new mode and window; the new FPGA stops the stream
// around it.
HRESULT CModel113E::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)bLegacyInit(0);
  HwList halt, run;
  halt.Sensor(0x000A, 1).Fpga(kFrameOutput1168, 0).Fpga(kFrameOutput1168, 0);
  run.Sensor(0x000A, 1).Fpga(kFrameOutput1168, 0).Fpga(kFrameOutput1168, 0xFFFF);
  if (new_fpga()) (void)WriteRows(halt);
  (void)SelectReadoutMode();
  (void)CallExpoProcGain();
  (void)StreamReset(*this);
  if (new_fpga()) (void)WriteRows(run);
  win::SleepMs(100);
  return bLegacyInit(3);
}

}  // namespace ostrel::models::cmos_b
