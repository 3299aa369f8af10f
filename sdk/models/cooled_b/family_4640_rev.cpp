#include "models/cooled_b/family_4640_rev.h"

#include "models/common/group_b_frame_rows.h"

namespace ostrel::models::cooled_b {

using cooled_a::A7Speed;

// Cells without a depth difference carry the same value twice; no level has its own
// 2 x 2 deep value on USB 3.
const A7Speed kLines4640Tb39[3] = {{4800, 4800, 3360, 1920, 10560, 18480, 7200, 3600},
                                   {3000, 3000, 2280, 1320, 9240, 17160, 5400, 2700},
                                   {2400, 2400, 1680, 960, 7920, 15840, 3600, 1800}};
const A7Speed kLines4640Tb40[4] = {{6930, 6930, 3960, 2160, 11880, 19800, 10800, 5400},
                                   {4620, 4620, 2640, 1440, 10560, 18480, 7200, 3600},
                                   {3460, 3460, 1980, 1080, 9240, 17160, 5400, 2700},
                                   {2310, 2310, 1320, 720, 7920, 15840, 3600, 1800}};

// The second revision's start-up goes on after a refused trigger and answers 0. TB39 and
// TB37 read the version word when asked; TB40 keeps the one its open read.
const cooled_a::A7FirstRow kTB39{.frame = *FrameRowOf("TB39"),
                                 .start_answers_triggers = false,
                                 .speeds = kLines4640Tb39,
                                 .gain_offset_db = kGainOffset4640Db,
                                 .version_each_time = true};
const cooled_a::A7Rev3Row kTB37{.frame = *FrameRowOf("TB37"),
                                .reload_stops_at_failure = true,
                                .speeds = cooled_a::kA7Rev3Speeds,
                                .gain_offset_db = kGainOffset4640Db,
                                .still_switch = true,
                                .version_each_time = true};
const cooled_a::A7Rev3Row kTB40{.frame = *FrameRowOf("TB40"),
                                .reload_stops_at_failure = false,
                                .speeds = kLines4640Tb40,
                                .gain_offset_db = kGainOffset4640Db};

}  // namespace ostrel::models::cooled_b
