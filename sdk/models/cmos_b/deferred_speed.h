// The pipeline-side speed change of the cameras whose clocking goes with the region
// write: the level is stored and the region marked dirty, so that the pipeline writes
// region, clock and blanking again before the next frame. Nothing reaches the sensor.
//
// Threads: called on the caller's thread with the camera object's lock; the dirty flag is
// the one the grab path reads.
#pragma once

#include <atomic>
#include <cstdint>

#include "win/hresult.h"

namespace ostrel::models::cmos_b {

// An unchanged level without `force` writes nothing and answers `unchanged` (1 for most
// cameras; 1186 answers 0); any other call answers 0.
inline HRESULT DeferSpeedToRegion(uint16_t& stored_level, std::atomic<uint8_t>& region_dirty, uint16_t level,
                                  bool force, HRESULT unchanged = 1) {
  if (!force && level == stored_level) return unchanged;
  stored_level = level;
  region_dirty.store(1);
  return S_OK;
}

}  // namespace ostrel::models::cmos_b
