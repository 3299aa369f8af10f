#include "models/cooled_b/family_5440.h"

#include <algorithm>
#include <vector>

#include "models/common/family_5440_io.h"
#include "models/common/family_a8.h"
#include "models/common/group_b_frame_rows.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

using cooled_a::SensorByte;

// The 4096 x 2160 crop's sensor 0:03-0:07 (group A's values for the same sensor); the
// binned modes take those of the boards with the I/O block.
constexpr std::array<uint8_t, 5> kCropValues5440 = {0x00, 0x54, 0x41, 0x00, 0x00};

}  // namespace

const Sensor5440LaterRow kTB41{.frame = *FrameRowOf("TB41"), .board = BoardControlRowOf("TB41")};
const Sensor5440LaterRow kTB43{.frame = *FrameRowOf("TB43"),
                               .board = BoardControlRowOf("TB43"),
                               .settings_list = true,
                               .black_level = 0x00,
                               .usb3 = {{{6400, 5300, 1600, 840},
                                         {4260, 3530, 1278, 640},
                                         {3200, 2650, 1068, 508},
                                         {2560, 2120, 852, 420}}}};

// ---- Arithmetic ---------------------------------------------------------------------------

HwList Startup5440Later(const Sensor5440LaterRow& row) {
  HwList wake;
  SensorByte(wake.Wait(100), 0x0000, 0x03).Wait(10);
  HwList setup;
  SensorStartup5440(setup);
  HwList l = wake;
  for (HwTriple t : setup.triples()) {
    if (t.reg == 0x1005 && (t.value >> 8) == 0x45) t.value = uint16_t(0x4500 | row.black_level);
    l.Append(std::span<const HwTriple>(&t, 1));
  }
  if (row.settings_list) return l;
  for (const uint16_t pa : {0x0002, 0x0008, 0x000D, 0x000E, 0x000F, 0x0010, 0x0011, 0x001A}) SensorByte(l, pa, 0x00);
  SensorByte(l, 0x0045, 0x01);
  for (const uint16_t pa : {0x006F, 0x0070, 0x0071, 0x0072}) SensorByte(l, pa, 0x00);
  return l;
}

HwList Settings5440Later(bool deep) {
  HwList l;
  l.Fpga(0x0200, deep ? 1 : 0);
  for (const uint16_t pa : {0x0002, 0x0008, 0x001A, 0x0045}) SensorByte(l, pa, 0x00);
  return l;
}

HwList Release5440Later() {
  HwList l;
  SensorByte(l, 0x0000, 0x02).Wait(10);
  SensorByte(l, 0x0000, 0x00).Wait(30);
  return SensorByte(l, 0x0001, 0x11);
}

HwList ModeList5440Later(uint8_t mode, bool deep) {
  if (mode > 3) return HwList();
  if (mode == 0) return cooled_a::A8ModeList(cooled_a::A8Board::kFirst, 0, deep);
  const std::array<uint8_t, 5>& v = mode == 1 ? kCropValues5440 : kModeValues5440[mode - 1];
  HwList l;
  for (uint16_t k = 0; k < 5; ++k) SensorByte(l, uint16_t(0x0003 + k), v[k]);
  return l.Fpga(0x2000, mode).Fpga(0x0200, deep ? 1 : 0);
}

int32_t LineLength5440Later(const Sensor5440LaterRow& row, uint16_t level, uint8_t mode, bool usb3, bool deep,
                            uint32_t width) {
  uint32_t base = cooled_a::A8LineBase(level, mode, usb3, deep);
  if (usb3 && level <= 3 && row.usb3[0][0] != 0) base = row.usb3[level][std::min<uint8_t>(mode, 3)];
  return cooled_a::A8LineOfBase(base, mode, usb3, width);
}

// ---- Driver ---------------------------------------------------------------------------------

CTb5440Later::CTb5440Later(const Sensor5440LaterRow& row, const ModelRecord* model, Implcfg* config,
                           const std::string& path)
    : LaterBoardModel<CTb5440Later>(row.frame, *row.board, 0.0, model, config, path), m_row(row) {}

CTb5440Later::~CTb5440Later() = default;

HRESULT CTb5440Later::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  return ReadRegister(this, 0xFEFF, version);
}

HRESULT CTb5440Later::InitSensor() {
  const bool deep = PlbIsHighDepth();
  HRESULT hr = SendPairs(Startup5440Later(m_row));
  if (FAILED(hr)) return hr;
  if (m_row.settings_list) {
    if (FAILED(hr = SendPairs(Settings5440Later(deep)))) return hr;
  } else {
    (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  }
  WriteModeTable5440();
  if (FAILED(hr = SendPairs(Release5440Later()))) return hr;
  if (Trigger()) return S_OK;
  return SoftwareTrigger(0xFFFF);
}

void CTb5440Later::ShutdownCamera() {
  (void)SoftwareTrigger(0);
  (void)SetFanSpeed(0);  // stops the cooler with the fan
}

void CTb5440Later::WriteModeTable5440() {
  const uint8_t m = mode();
  const HwList modes = ModeList5440Later(m, PlbIsHighDepth());
  if (m == 0) {
    (void)SendPairs(modes);
  } else if (m <= 3) {
    // The mode rows one by one, a failed write ending them; the depth in any case.
    const std::vector<HwTriple>& rows = modes.triples();
    HwList head;
    head.Append(std::span<const HwTriple>(rows.data(), rows.size() - 1));
    (void)SendPairs(head);
    (void)WriteRegister(this, rows.back().reg, uint16_t(rows.back().value));
  }
  if (m < Cam::m_model->info.preview) {
    const ResolutionEntry& res = Cam::m_model->restab[m];
    (void)SetSensorWindow10(res.width, res.height, 0, 0);
  }
  (void)SetSpeed(m_speed, true);
}

HRESULT CTb5440Later::SetSensorWindow10(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h = h, m_window_x = x, m_window_y = y;
  if (mode() == 0) m_mode0_height.store(h, std::memory_order_relaxed);
  const cooled_a::A8WindowCaller caller{.usb = *this,
                                        .index = mode(),
                                        .deep = PlbIsHighDepth(),
                                        .video = !Trigger(),
                                        .trigger = [this](uint16_t n) { return SoftwareTrigger(n); },
                                        .speed = [this] { return SetSpeed(m_speed, true); }};
  return cooled_a::SetSensorWindow10(caller, w, h, x, y);
}

HRESULT CTb5440Later::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const int32_t l = LineLength5440Later(m_row, level, mode(), Usb3(), PlbIsHighDepth(), window_width());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

HRESULT CTb5440Later::SetExpoTimeInternal(uint32_t time) {
  const cooled_a::A8Exposure e =
      cooled_a::A8ExposureOf(cooled_a::A8Board::kFirst, time, m_line_length.load(std::memory_order_relaxed), mode(),
                             m_mode0_height.load(std::memory_order_relaxed));
  return SendPairs(e.list);
}

// Two single writes, low byte first; the second answers.
HRESULT CTb5440Later::SetExpoGainInternal(uint16_t gain) {
  const uint16_t code = GainCodeOf(kInverse11BitGain, gain);
  (void)WriteSensorReg8(this, 0x0009, uint8_t(code & 0xFF));
  return WriteSensorReg8(this, 0x000A, uint8_t((code >> 8) & 7));
}

void CTb5440Later::SetHighBitDepth(bool deep) {
  if (mode() == 0) {
    HwList depth_rows;
    SensorByte(depth_rows, 0x0005, deep ? 0x03 : 0x01);
    SensorByte(depth_rows, 0x0006, deep ? 0x30 : 0x20);
    SensorByte(depth_rows, 0x0007, 0x50);
    for (const HwTriple& t : depth_rows.triples()) (void)WriteRegister(this, t.reg, uint16_t(t.value));
  }
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)RewriteWindow();
}

HRESULT CTb5440Later::SoftwareTrigger(uint16_t count) {
  return cooled_a::A8Trigger(*this, cooled_a::kA8TriggerFirst, m_long_exposure, PlbGetExpoTime(), count);
}

RoiRect CTb5440Later::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Cam::m_model->restab[mode()];
  return cooled_a::A8AlignRoi(cooled_a::A8Board::kFirst, rect, mode(), res.width, res.height);
}

void CTb5440Later::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& res = Cam::m_model->restab[mode()];
  const RoiRect r = RegionOrFrame(rect, res.width, res.height);
  (void)SetSensorWindow10(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left), uint16_t(r.top));
}

// The raw and entering flags change nothing: the mode of `resolution`, frames again
// continuously whatever the trigger mode.
HRESULT CTb5440Later::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  if (resolution >= Cam::m_model->info.preview) return E_INVALIDARG;
  m_resolution = resolution;
  (void)WriteRegister(this, 0x0A00, 0);
  (void)DdrFlush();
  WriteModeTable5440();
  return WriteRegister(this, 0x0A00, 0xFFFF);
}

}  // namespace ostrel::models::cooled_b
