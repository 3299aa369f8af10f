/*
 * Defines the two rows and the few members that set this pair apart from the shared 1920 bodies.
 */
#include "models/cooled_c/cooled_1920.h"

#include "models/common/group_c_frame_rows.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

const Cooled1920Row kC04{.frame = *FrameRowOf("CCooledC04"), .variant = {.colour = false}};
// With 2130-long lines and an offset of 426624.54, an exposure of 426625 us keeps 2130 here, while
// kC04 stretches to 2132.
const Cooled1920Row kC05{.frame = *FrameRowOf("CCooledC05"), .variant = {.colour = true, .rounded_stretch = true}};

CCooledC04::CCooledC04(const Cooled1920Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : Sensor1920Io(row.frame, cooled_b::kIoClock1920,
                   {.line_length = 2108, .width = 1920, .height = 1200, .min_frame = 0, .min_line = 240}, model,
                   config, path),
      m_row(row) {}

CCooledC04::~CCooledC04() = default;

// This cooler stage settles for 40 ms before its target is written.
HRESULT CCooledC04::SetTECTarget(int16_t target) {
  win::SleepMs(20);
  return GroupCModel::SetTECTarget(target);
}

}  // namespace ostrel::models::cooled_c
