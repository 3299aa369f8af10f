// The 4640 x 3506 sensor (chip id 0x1200) on the later cooled board without the I/O
// block, second and third board revisions: the colour TB39 (second), the monochrome TB37
// and the colour TB40 (third). Group A's classes of these boards drive them (CTecA7 the
// second revision, CTecA7Rev3 the third: common/family_a7.h); the rows here carry what
// these models change: each model's line lengths by speed level, the gain's +3 dB at
// the deep full readout, the open (3 s; TB40 keeps the version word it then reads), the
// monochrome third revision's still switch.
#pragma once

#include "models/common/family_a7.h"

namespace ostrel::models::cooled_b {

// Line lengths by speed level (USB 3 full readout 8 bits and deep, 2 x 2, 3 x 3; USB 2
// likewise): TB39 levels 0-2 on register 0x8000, TB40 levels 0-3 on 0x4200. TB37 takes
// the third board's own table (cooled_a::kA7Rev3Speeds).
extern const cooled_a::A7Speed kLines4640Tb39[3];
extern const cooled_a::A7Speed kLines4640Tb40[4];

extern const cooled_a::A7FirstRow kTB39;
extern const cooled_a::A7Rev3Row kTB37;
extern const cooled_a::A7Rev3Row kTB40;

// The gain's offset at the deep full readout on all three.
inline constexpr double kGainOffset4640Db = 3.0;

}  // namespace ostrel::models::cooled_b
