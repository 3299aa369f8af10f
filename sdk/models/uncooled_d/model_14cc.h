// Cameras 14CC (monochrome, USB 2 twin 0x14CD) and 14CE (colour, twin 0x14CF): the second
// register generation of the 4096 x 3000 sensor-port cameras, on chip id 0x304B.
//
// 14CC is camera 1522's design on its own frame row: the same window writer, frame
// timing (line length by link, resolution and packing), frame memory with line blocks by
// pixel format, open on 0x304B, 13-row exposure with the 8-line margin, start groups,
// still switch and I/O block (uncooled_c/model_1522.h). Nothing of that camera's
// behaviour differs on this one, so the class is CModel1522 over the row below.
//
// Threads: as camera 1522's driver.
#pragma once

#include "models/uncooled_c/model_1522.h"

namespace ostrel::models::uncooled_d {

// Records 528-529.
const uncooled_c::Row1522& RowCPid14CC();

}  // namespace ostrel::models::uncooled_d
