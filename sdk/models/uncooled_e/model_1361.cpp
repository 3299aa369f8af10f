#include "models/uncooled_e/model_1361.h"


namespace ostrel::models::uncooled_e {

using onboard_isp::RowIoLineIsp;
using uncooled_a::Row541a;
using uncooled_d::Row1359;

namespace {

// The design's frame row under this camera's class name and product ids.
void Rename1361(Row541a& r, std::string_view label, uint16_t pid) {
  r.frame.label = label;
  r.frame.subsystem = 39;
  r.frame.pids = {pid, uint16_t(pid + 1)};
  r.frame.caps = kCaps1361;
  r.exposure.readout_from_width = false;  // one readout: the window's rows + 120
  r.exposure.strobe = StrobeStep::kInsideList;
}

Row1359 Compose1361() {
  Row1359 r;
  static_cast<Row541a&>(r) = uncooled_a::kUa16;
  Rename1361(r, "CPid1361", 0x1361);
  // Binning: the frame at least H + 220 lines; skipping 1184 as on the design.
  r.min_frame = {{{1, 160, 0}, {1, 220, 1184}, {1, 220, 1184}}};
  r.window[1].hadd = 87;
  r.window[1].crop_a = 1;
  r.window[2] = r.window[1];
  r.reduction_word = {0, 3, 3};
  r.ring_from_0300 = RingForm::kB;
  r.ring_version = 1280;
  return r;
}

}  // namespace

const Row1359& RowCPid1361() {
  static const Row1359 row = Compose1361();
  return row;
}

const RowIoLineIsp& IspRowCPid1363() {
  static const RowIoLineIsp row = [] {
    RowIoLineIsp r = onboard_isp::kOc08;
    Rename1361(r, "CPid1363", 0x1363);
    r.window.reduced[0].yadd = 36;
    return r;
  }();
  return row;
}

const Row1359& RowCPid1363() {
  static const Row1359 row = [] {
    Row1359 r;
    static_cast<Row541a&>(r) = IspRowCPid1363();
    r.colour = &IspRowCPid1363();
    r.colour_0300 = &IspRowCPid1363();
    return r;
  }();
  return row;
}

}  // namespace ostrel::models::uncooled_e
