#include "models/cmos_b/model_1346.h"

#include "models/common/frame_row_named.h"

namespace ostrel::models::cmos_b {

namespace {

using cmos_a::FrameRowNamed;
using cmos_a::Resolution2630;
using cmos_a::Row0457;

constexpr cmos_a::C2630RoiRule kRoiRule1346 = {.grid = 8, .min_width = 320, .min_height = 32};
constexpr std::array<Resolution2630, 3> kResolutions1346 = {{{2592, 1944}, {1296, 972}, {648, 486}}};
constexpr std::array<Resolution2630, 3> kResolutions14C6 = {{{2560, 1922}, {1280, 960}, {640, 480}}};

// The five rows, in the order of the accessors below.
const Row0457& RowOf1346(size_t member) {
  static const Row0457 kRows[] = {
      {{FrameRowNamed("CModel1346"), kResolutions1346, false, kRoiRule1346}, true},
      {{FrameRowNamed("CModel137B"), kResolutions1346, false, kRoiRule1346}, true},
      {{FrameRowNamed("CModel1392"), kResolutions1346, true, kRoiRule1346}, true},
      {{FrameRowNamed("CModel1399"), kResolutions1346, true, kRoiRule1346}, true},
      {{FrameRowNamed("CModel14C6"), kResolutions14C6, true, kRoiRule1346}, true},
  };
  return kRows[member];
}

}  // namespace

const Row0457& RowCModel1346() { return RowOf1346(0); }
const Row0457& RowCModel137B() { return RowOf1346(1); }
const Row0457& RowCModel1392() { return RowOf1346(2); }
const Row0457& RowCModel1399() { return RowOf1346(3); }
const Row0457& RowCModel14C6() { return RowOf1346(4); }

}  // namespace ostrel::models::cmos_b
