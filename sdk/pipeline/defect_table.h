// A camera's defect list turned into a table for the frame actually delivered:
// coordinates relative to the region, entries outside the frame dropped, segments cut
// to it, and neighbours chosen for every single pixel so none lies outside. Rebuilt
// only when the region changes.
#pragma once

#include <cstdint>

#include "pipeline/pipeline.h"

namespace ostrel {

// Bayer frames: same-colour neighbours two pixels away.
DefectTable* CalDefect(DefectTable& table, const CameraDefectList& list, int32_t width, int32_t height,
                       const int32_t* region);
// Monochrome, YUV-type and RGB888 frames: neighbours one pixel away.
DefectTable* CalDefectPlain(DefectTable& table, const CameraDefectList& list, int32_t width, int32_t height,
                            const int32_t* region);

// The row (kind 6) or column (kind 7) of a segment entry.
int16_t DefectSegmentLine(const DefectEntry& e);
void SetDefectSegmentLine(DefectEntry& e, int16_t line);

}  // namespace ostrel
