#include "models/cmos_b/model_1236.h"

#include "models/frame/roi_align.h"

namespace ostrel::models::cmos_b {

const cmos_a::OlderBridgeRow& RowCModel1236() {
  static const cmos_a::OlderBridgeRow kRow = {
      .label = "CModel1236", .outputs = cmos_a::Row120F().outputs, .identity = cmos_a::Row120F().identity};
  return kRow;
}

CModel1236::CModel1236(const cmos_a::OlderBridgeRow& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : cmos_a::CModel120F(row, model, config, path) {}

CModel1236::~CModel1236() = default;

HRESULT CModel1236::ApplyRoi(const RoiRect& rect) {
  const cmos_a::SensorOutput o = Output();
  // All zero, empty or off the output: the whole output.
  const RoiRect r = RegionOrFrame(rect, o.width, o.height);
  const uint16_t w = uint16_t(r.right - r.left), h = uint16_t(r.bottom - r.top);
  RestartBridge({w, h});
  const cmos_a::IdentityByte& id = RowCModel1236().identity;
  OpenForm wait = cmos_a::IdentityWait(id, GetReadRequest(), TimeoutLine::kShort);
  wait.tag = "ApplyRoi";
  const bool found = SUCCEEDED(PollIdentity(*this, wait, uint16_t(id.byte << 8)));
  if (found) {
    // A failed table write ends the table; the window still goes out.
    (void)WriteRows(cmos_a::ResetTable120F());
    (void)WriteWindow(w, h, uint16_t(o.width - r.right), uint16_t(r.top));
  }
  // The closing steps on every exit: the restart held the stream.
  (void)PlBase::CallExpoProcGain();
  const HRESULT restart = CmosRegWrite(0x0B, 1);
  const HRESULT resume = bLegacyInit(3);
  if (!found) return cmos_a::kSensorIdTimeout;
  return FAILED(restart) ? restart : resume;
}

void CModel1236::WriteRoiRegisters(const RoiRect& rect) {
  m_region_result.store(ApplyRoi(rect), std::memory_order_relaxed);
}

}  // namespace ostrel::models::cmos_b
