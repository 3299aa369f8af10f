// The frame reader's plan of one CCD read without a camera, for the block check's
// tests and fuzz target: the block count and last-block bytes the reader takes from
// a CcdReadPlan (a count of 0 derived from the length), over the caller's buffers.
#pragma once

#include "models/ccd/frame_read.h"

namespace ostrel::models::ccd {

inline void PlanBlocksAsTheReader(GrabPlan& grab, const CcdReadPlan& read, uint32_t block_size,
                                  uint8_t* destination, const uint32_t* bytes_read,
                                  const uint8_t* const* buffers) {
  grab.destination = destination;
  grab.block_size = block_size;
  grab.frame_size = read.length;
  grab.block_count = read.block_count != 0 ? read.block_count : read.length / block_size + 1;
  grab.last_bytes = read.length % block_size;
  grab.bytes_read = bytes_read;
  grab.buffers = buffers;
}

}  // namespace ostrel::models::ccd
