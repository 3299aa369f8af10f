/*
 * Drives the camera by building lists of register rows and waits, then playing them in order
 * through one writer. Settings depend on each other through shared fields: the resolution index
 * and depth select the tables, the window height feeds the line and frame lengths, and the line
 * length feeds the exposure. A window change therefore stores its values, writes its rows and then
 * forces the speed. The start and the still switch both run the same sensor sequence, which
 * expects the index to be set beforehand.
 */
#include "models/cmos_b/model_1168.h"

#include "base/usb/usb_requests.h"
#include "models/frame/open_form.h"
#include "models/frame/raw_frame.h"
#include "models/frame/trailer_form.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

// The camera keeps a reference to its row, so the rows are constants that live as long as the
// program.
constexpr Row1168 kRow1168{.label = "CModel1168", .kind = Kind1168::k1168};
constexpr Row1168 kRow11C8{.label = "CModel11C8", .kind = Kind1168::k11C8};

// Camera identity at 0xFFFF, a read every 100 ms for 2 s.
constexpr OpenForm kOpen1168{.source = ChipSource::kRegister, .chip_reg = 0xFFFF, .limit_ms = 2000};

// Four bytes follow every frame; nothing in them is decoded.
constexpr VersionedTrailer kTrailer1168[] = {{0, {.length = 4, .decodes = false}}};

constexpr UsbConstants kUsb1168 = UsbConstantsOf(SensorBase::kSonyCmos);

}  // namespace

const Row1168& RowCModel1168() { return kRow1168; }
const Row1168& RowCModel11C8() { return kRow11C8; }

CModel1168::CModel1168(const Row1168& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CSonyCmos(&m_resolution_link, kUsb1168.endpoint, model, config, path, kUsb1168.transfer_blocks,
                kUsb1168.framing),
      PlUsb<CModel1168>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

CModel1168::~CModel1168() = default;

// A missing model record counts as USB 2.
bool CModel1168::usb3() const { return PlBase::m_model != nullptr && (PlBase::m_model->info.flag & 0x40) != 0; }

HRESULT CModel1168::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, kOpen1168, kCameraId1168, out);
}

FrameReadPlan CModel1168::FrameRead() {
  FrameReadPlan plan = TrailerPlan(kTrailer1168, 0);
  // The wait depends on trigger mode and the longest exposure, so a long exposure isn't taken for
  // a lost frame.
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  plan.still_reads = 2;
  return plan;
}

HRESULT WritePairRows(CUsb& usb, const HwList& rows, bool stop_at_failure) {
  // An empty list, or one with only waits, answers S_OK. A wait leaves the result as it is, while
  // each write replaces it.
  HRESULT hr = S_OK;
  for (const HwTriple& t : rows.triples()) {
    if (t.target == kTargetWait) {
      win::SleepMs(t.value);
      continue;
    }
    hr = t.target == kTargetFpga ? WriteRegister(&usb, t.reg, t.value) : WriteSensorRegPair(&usb, t.reg, t.value);
    if (stop_at_failure && FAILED(hr)) return hr;
  }
  return hr;
}

// ---- Exposure, gain, speed -------------------------------------------------------------

HRESULT CModel1168::SetExpoTimeInternal(uint32_t time) {
  // Uses the stored line length and window height, so speed and window must be set before the
  // exposure is computed.
  const uint32_t frame = FrameLength1168(m_row.kind, Index(), deep(), window_height());
  return WriteRows(ExposureList1168(ExposureOf1168(time, line_length(), frame)));
}

HRESULT CModel1168::SetExpoGainInternal(uint16_t gain) {
  const HwList rows = GainList1168(GainCode1168(gain, GainOffset1168(Index(), deep())));
  return WriteRows(rows);
}

HRESULT CModel1168::SetSpeedInternal(uint16_t level, bool /*force*/) {
  // A level above 3 isn't refused; the arithmetic gives it the start line length.
  const uint32_t line = LineLength1168(m_row.kind, usb3(), level, Index(), deep(), window_height());
  // Stored before the write, so exposures count with the new length whatever the write answers.
  m_line.store(line, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(line));
}

// ---- Window and depth ---------------------------------------------------------------------

HRESULT CModel1168::SetReadoutWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  // The fields come first because the forced speed below reads the window height: on a deep 1168
  // over USB 3 at level 0, 3506 rows need a line of 8 x 1440 = 11520.
  m_window_w = w;
  m_window_h.store(h, std::memory_order_relaxed);
  m_window_x = x;
  m_window_y = y;
  (void)WriteRows(WindowList1168(m_row.kind, Index(), deep(), w, h, x, y));
  return PlBase::SetSpeed(m_speed, true);
}

RoiRect CModel1168::AlignRoi(const RoiRect& rect) { return AlignRoi1168(rect, Index()); }

HRESULT CModel1168::ApplyRoi(const RoiRect& rect) {
  const Resolution1168 r = ResolutionOf1168(Index());
  RoiRect g = rect;
  // At index 1, for example, an all-zero rectangle becomes 0, 0, 3840, 2160.
  if (g == RoiRect{}) g = {0, 0, r.width, r.height};
  return SetReadoutWindow(uint16_t(g.right - g.left), uint16_t(g.bottom - g.top), uint16_t(g.left), uint16_t(g.top));
}

void CModel1168::SetHighBitDepth(bool f) {
  (void)bLegacyInit(0);
  // Only the two full-resolution modes have a depth-dependent readout to reprogram; the others
  // just switch the depth register below. The window, line length and gain offset take the depth
  // from deep(), not from f.
  if (Index() <= 1) {
    (void)WriteRegister(this, 0x1200, f ? 4 : 1);
    (void)WriteRows(DepthChangeList1168());
    (void)SetReadoutWindow(m_window_w, window_height(), m_window_x, m_window_y);
    (void)CallExpoProcGain();
    HwList run;
    // Sets sensor register 0x000A to 1, then drops the frame output to 0 before turning it on, as
    // the start does.
    run.Sensor(0x000A, 1).Fpga(kFrameOutput1168, 0).Fpga(kFrameOutput1168, 0xFFFF);
    (void)WriteRows(run);
  }
  (void)WriteRegister(this, kDepthReg1168, f ? 1 : 0);
  (void)PlBase::SetSpeed(m_speed, true);
  (void)bLegacyInit(3);
}

HRESULT CModel1168::ReadFpgaVersion(uint16_t* version) {
  // Stays 0 unless the read fills it in; a null pointer is accepted and only the result is
  // answered.
  uint16_t v = 0;
  const HRESULT hr = ReadRegister(this, 0xFEFF, &v);
  if (version != nullptr) *version = v;
  return hr;
}

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CModel1168::SensorStartup() {
  // The wake and the mode finish end the start at their first failure; the rows between them run
  // on regardless.
  HRESULT hr = WriteRows(WakeList1168(), true);
  if (FAILED(hr)) return hr;
  (void)WriteRows(ReadoutMode1168(Index(), deep()));
  win::SleepMs(50);
  // Each start goes back to the mode's whole frame, so an earlier region is lost.
  const Resolution1168 r = ResolutionOf1168(Index());
  (void)SetReadoutWindow(r.width, r.height, 0, 0);
  hr = WriteRows(ModeFinishList1168(), true);
  if (FAILED(hr)) return hr;
  HwList tail;
  tail.Fpga(kDepthReg1168, deep() ? 1 : 0).Wait(20).Sensor(0x000A, 1).Fpga(kFrameOutput1168, 0).Fpga(kFrameOutput1168, 0xFFFF);
  return WriteRows(tail);
}

HRESULT CModel1168::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Must come before the startup, as every list there is chosen by this index.
  m_resolution_link = m_resolution;
  return SensorStartup();
}

HRESULT CModel1168::StopCamera() {
  (void)WriteRegister(this, kFrameOutput1168, 0);
  (void)WriteSensorRegPair(this, 0x0000, 0);
  return S_OK;
}

// A resolution change or still: the sensor started again at the new index.
HRESULT CModel1168::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // Both copies of the index change before the reset, so the restarted sensor gets the new mode's
  // tables. Exposure and gain are sent again after the restart, and the answer is S_OK whatever
  // the steps returned.
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)bLegacyInit(0);
  (void)ResetHW();
  win::SleepMs(20);
  (void)SensorStartup();
  (void)CallExpoProcGain();
  (void)StreamReset(*this);
  win::SleepMs(100);
  (void)bLegacyInit(3);
  return S_OK;
}

}  // namespace ostrel::models::cmos_b
