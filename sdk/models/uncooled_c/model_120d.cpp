#include "models/uncooled_c/model_120d.h"

#include "base/sensor/cam.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/frame/roi_align.h"
#include "models/common/oc02.h"
#include "models/common/chip_250a.h"
#include "models/common/uncooled_c_frame_rows.h"

namespace ostrel::models::uncooled_c {

namespace {

using step::Pair;

// Bodies the start-up calls.
constexpr uint16_t kBodyWindow120D = 1;
constexpr uint16_t kBodyIsp120D = 2;
constexpr onboard_isp::IspCodes kIspCodes120D{8, 2};

constexpr ListTriple kStartTable120D[] = {Pair(0x1002, 0x0A10), Pair(0x1002, 0x0B00), Pair(0x1002, 0x0E00),
                                          Pair(0x1002, 0x0000), step::Sleep(30)};

// Out of standby (not answered), the sensor's set-up, the depth (not answered), the
// window, the start table, the frame count running, the processor.
constexpr Step kStartUp120D[] = {step::Wait(100),
                                 step::Write(0x1002, 0x0301, OnFail::kIgnore),
                                 step::Wait(10),
                                 step::Table(onboard_isp::kSensorTableOc02, OnFail::kReturn),
                                 {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth,
                                  .fail = OnFail::kIgnore},
                                 step::Body(kBodyWindow120D, OnFail::kIgnore),
                                 step::Table(kStartTable120D, OnFail::kReturn),
                                 {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kReturn},
                                 step::Body(kBodyIsp120D, OnFail::kReturn)};

// The sensor, its clock, the window's H + 40 and smallest offset 8 and the region grid
// (8 columns, 2 rows, at least 400 x 304) are camera 11C0's.
const uncooled_a::Row250a& Sensor120D() { return onboard_isp::kOc02.sensor; }

}  // namespace

const Row120D kCModel120D{.frame = RequireFrameRow("CModel120D")};

std::span<const ListTriple> StartTable120D() { return kStartTable120D; }

CModel120D::CModel120D(const Row120D& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : FrameCountCamera<CModel120D>(row.frame, model, config, path) {}

CModel120D::~CModel120D() = default;

// ---- Start ------------------------------------------------------------------------------------

HRESULT CModel120D::InitSensor() { return RunSteps(*this, *this, kStartUp120D); }

HRESULT CModel120D::OwnBody(const Step& step) {
  switch (step.id) {
    case kBodyWindow120D: {
      const OstrelResolution& r = Cam::m_model->info.res[0];
      return WriteSensorWindow(r.width, r.height, 0, 0);
    }
    case kBodyIsp120D: return onboard_isp::IspInitByRule(Port(), Cam::m_config, kIspCodes120D);
    default: return E_NOTIMPL;
  }
}

// ---- Window, speed, depth, region --------------------------------------------------------------

HRESULT CModel120D::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendPairs(onboard_isp::WindowListOc02(w, h, x, y));
  return SetSpeed(m_speed, true);
}

HRESULT CModel120D::SetSpeedInternal(uint16_t level, bool /*force*/) {
  return onboard_isp::SetSpeedOc02(Port(), m_line_length, level, Usb3(), PlbIsHighDepth());
}

// The depth is the record's and the current format's, the one the speed reads.
void CModel120D::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

RoiRect CModel120D::AlignRoi(const RoiRect& rect) { return uncooled_a::AlignRoi250a(Sensor120D(), rect, 0); }

// All zero, or a region off the frame: the whole frame. The sensor counts its rows from
// the bottom edge.
void CModel120D::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = RegionOrFrame(rect, kWidth120D, kHeight120D);
  (void)WriteSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left),
                          kHeight120D - uint32_t(r.bottom));
}

// ---- Exposure, gain, temperature -----------------------------------------------------------------

HRESULT CModel120D::SetExpoTimeInternal(uint32_t time) {
  return SendBulkPairs(onboard_isp::ExposureListOc02(
      uncooled_a::Exposure250a(Sensor120D(), time, line_length(), 0, false, window_height())));
}

HRESULT CModel120D::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(onboard_isp::GainListOc02(gain)); }

HRESULT CModel120D::GetTemperature(int16_t* temperature) { return uncooled_a::ReadBoardTenths(*this, temperature); }

}  // namespace ostrel::models::uncooled_c
