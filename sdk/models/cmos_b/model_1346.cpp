#include "models/cmos_b/model_1346.h"

#include "models/common/frame_row_named.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

using cmos_a::FrameRowNamed;
using cmos_a::Resolution2630;

constexpr cmos_a::C2630RoiRule kRoiRule1346 = {.grid = 8, .min_width = 320, .min_height = 32};
constexpr std::array<Resolution2630, 3> kResolutions1346 = {{{2592, 1944}, {1296, 972}, {648, 486}}};
constexpr std::array<Resolution2630, 3> kResolutions14C6 = {{{2560, 1922}, {1280, 960}, {640, 480}}};
constexpr uint32_t kResetWait1346Ms = 100;

// The region write's chip-id wait: as the start's, its time-out logged under its own tag.
constexpr OpenForm RegionIdWait1346() {
  OpenForm f = cmos_a::SensorIdWait2630(0x0000, 100, 100, true);
  f.tag = "ApplyRoi";
  return f;
}

}  // namespace

namespace {
// The five rows, in the order of the accessors below.
const C2630Row& RowOf1346(size_t member) {
  static const C2630Row kRows[] = {
      {FrameRowNamed("CModel1346"), kResolutions1346, false, kRoiRule1346},
      {FrameRowNamed("CModel137B"), kResolutions1346, false, kRoiRule1346},
      {FrameRowNamed("CModel1392"), kResolutions1346, true, kRoiRule1346},
      {FrameRowNamed("CModel1399"), kResolutions1346, true, kRoiRule1346},
      {FrameRowNamed("CModel14C6"), kResolutions14C6, true, kRoiRule1346},
  };
  return kRows[member];
}
}  // namespace

const C2630Row& RowCModel1346() { return RowOf1346(0); }
const C2630Row& RowCModel137B() { return RowOf1346(1); }
const C2630Row& RowCModel1392() { return RowOf1346(2); }
const C2630Row& RowCModel1399() { return RowOf1346(3); }
const C2630Row& RowCModel14C6() { return RowOf1346(4); }

CModel1346::~CModel1346() = default;

HRESULT CModel1346::ApplyRoi(const RoiRect& rect) {
  const cmos_a::C2630Region g = RegionOf(rect);
  const HRESULT id = BeginRegion(g, cmos_a::BridgeTable0457(), RegionIdWait1346(), cmos_a::kChipId0457);
  if (FAILED(id)) {
    // Nothing programmed; the held stream is let go and the time-out was logged.
    (void)bLegacyInit(3);
    return id;
  }
  (void)CmosRegWrite(0x0103, 1);
  win::SleepMs(kResetWait1346Ms);
  (void)WriteSensor(cmos_a::PllTable0457());
  (void)WriteSensor(cmos_a::SetupTable0457());
  (void)WriteWindow(g.width, g.height, g.x, g.y);
  (void)CmosRegWrite(0x301A, 0x021C);
  (void)CallExpoProcGain();
  return bLegacyInit(3);
}

}  // namespace ostrel::models::cmos_b
