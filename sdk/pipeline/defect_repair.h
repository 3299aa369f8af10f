// Repair of a raw frame's defect pixels and lines from a defect table (frame
// coordinates), in place, before any other stage sees the frame. Entries are applied
// in table order; an entry that would read outside the frame is skipped.
#pragma once

#include <cstdint>

#include "pipeline/pipeline.h"

namespace ostrel {

// Bayer frames (same-colour neighbours at distance 2) and monochrome frames (1).
void RepairDefectsBayer(const DefectTable& t, int32_t width, int32_t height, uint8_t* raw);
void RepairDefectsMono(const DefectTable& t, int32_t width, int32_t height, uint8_t* raw);
void RepairDefectsBayer16(const DefectTable& t, int32_t width, int32_t height, uint16_t* raw);
void RepairDefectsMono16(const DefectTable& t, int32_t width, int32_t height, uint16_t* raw);
// YUV-type frames (2 bytes per pixel; kind 5 only, first byte of a pixel) and RGB888
// frames (3 bytes per pixel; kinds 1 to 5, each byte on its own).
void RepairDefectsYuv(const DefectTable& t, int32_t width, int32_t height, uint8_t* frame);
void RepairDefectsRgb24(const DefectTable& t, int32_t width, int32_t height, uint8_t* frame);

// The frame's defects from the list of its resolution (`source`): width and height are
// the resolution's; with a region the frame is the region's size. Runs only while the
// "EnableDefect" option is on and Flags has the defect bit.
void PL_ProcessFrame(Pipeline* p, const CameraDefectList* source, int32_t width, int32_t height, uint8_t* raw,
                     const int32_t* rect);
void PL_ProcessFrame16(Pipeline* p, const CameraDefectList* source, int32_t width, int32_t height, void* raw16,
                       const int32_t* rect);

}  // namespace ostrel
