// Cameras 13D4 (monochrome), 140A (colour) and 13D2 (colour with the camera-side image
// processor), labelled CPid13D4, CPid140A and CPid13D2 in the catalogue, USB 2 twins
// 0x13D5, 0x140B and 0x13D3: the 2448 x 2048 sensor on chip id 0x264A behind the FPGA's
// window registers, read in full or in its second readout mode (1216 x 1018), lines at
// 74.25 MHz, exposure, frame period, strobe and trigger timed by the FPGA at 50 ticks a
// microsecond.
//
// The sensor and its timing are camera 1455's (same exposure, 17-row timing list, gain,
// line length, frame-rate bounds, frame ring, region grid, trigger-mode switch and
// cancel); this FPGA takes every list as register pairs in one bulk pair request (0xDA),
// crops at row 10 and reads the thermometer at 0x111E. The three models differ only in
// their row: the colour sensor's image block (0x8000 = 8 at start, denoise answered at
// 0x8000) and the processor set-up at start.
//
// The strobe pre-delay (SetStrobeDelayTime, 0xEC1C / 0xEC1D) and delay (SetStrobeDuration,
// 0xEC20 / 0xEC21) are kept in microseconds and written again after every exposure, from
// the new shutter line and frame length. Before the first exposure (frame length 0) the
// delay is programmed as asked, never wrapped below 0. No formula divides by a precise
// value or a line length of 0; a gain below 100 % counts as 100 %; the cancel's re-arm
// resumes the stream on every exit.
//
// Rows of CModel1455 (model_1455.h). Where they differ from 1455's row: the lists as one
// 0xDA pair bulk in place of bridge triples, the crop at row 10, the thermometer at
// 0x111E, the image block (and the colour rows' block and processor set-up at start),
// the later capability bits, the strobe in 1479's saturating ticks (StrobeDelayTicks13d4),
// and the exposure ending at a refused timing list.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "models/frame/frame_row.h"
#include "models/frame/step_list.h"
#include "models/common/model_1455.h"

namespace ostrel::models::uncooled_e {

// The three cameras of this FPGA (records 588-593).
extern const uncooled_c::Row1455 kRow13d4;
extern const uncooled_c::Row1455 kRow140a;
extern const uncooled_c::Row1455 kRow13d2;

// The frame row of a camera row (the catalogue-wide tools read rows through it).
const FrameRow& FrameRowOf(const uncooled_c::Row1455& row);

// The sensor's set-up: 194 pairs on the windows 0x1002-0x1012, the given first and last
// rows verbatim and placeholders between them.
std::span<const ListTriple> SetUpTable13d4();

// The start-up as the camera receives it (tests read its tables through it).
std::span<const Step> StartList13d4();

// The strobe pre-delay counted back from the exposure start (shutter + 4 lines) in video
// mode, 1 tick past it, and the delay kept below the frame (a frame of 0 caps nothing), in
// ticks saturated at 32 bits.
uint32_t StrobeDelayTicks13d4(bool trigger, uint32_t time_us, uint32_t shs, uint32_t line_length);
uint32_t StrobeDurationTicks13d4(bool trigger, uint32_t time_us, uint32_t vmax, uint32_t line_length);

}  // namespace ostrel::models::uncooled_e
