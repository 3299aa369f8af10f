// Frames read from a started driver while the camera runs free, into a buffer of exactly
// the record's frame size: the capacity the driver is told, so a read that writes past
// what the record allows shows as an overflow. The stream sends `width` x `height` (the
// caller's short or long picture), the stream's faults from [11], [12] and the input's
// bytes after the header, the trailer patch placed within `trailer` bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "camsim/frame_stream.h"
#include "model_open_fuzz.h"

namespace fuzz_models {

template <class Driver>
void ReadFramesIntoRecordBuffer(Driver& d, camsim::SimCamera& cam,
                                camsim::FrameStream::Settings settings, const uint8_t* data,
                                size_t size, size_t record, uint32_t width, uint32_t height,
                                int frames = 2) {
  const std::span<const uint8_t> patch(data + kOpenHeader,
                                       std::min(kOpenTrailer, size - kOpenHeader));
  const size_t trailer = std::max<size_t>(settings.frame.trailer.length, 1);
  // One picture for every frame: the whole frames of the large sensors cost their building,
  // not their reading, and the input's faults, not the pixels, steer the read.
  settings.pattern_period = 1;
  camsim::FrameStream stream(cam, settings);
  stream.SetFaults(StreamFaultsOf(data[11], data[12], data[1], patch, trailer));
  stream.Start();
  std::vector<uint8_t> buffer(size_t(ostrel::Models().at(record)->framesize));
  for (int i = 0; i < frames; ++i) {
    ostrel::PlbFrame frame;
    frame.data = buffer.data();
    frame.pixel_format = d.m_pixel_format;
    (void)d.ReadFrame(frame, width, height, nullptr);
  }
  stream.Stop();
}

}  // namespace fuzz_models
