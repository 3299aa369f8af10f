// The frame rate in the header of a finished AVI or MP4 file, rewritten in place once
// the frames' own rate is known: a recording opens with an estimate and closes with
// what it measured. Only the rate fields (and the durations that follow from them)
// change; sizes, offsets and frames stay as the muxer wrote them.
#pragma once

#include <cstdint>

namespace vgrab {

// AVI: the main header's microseconds a frame and the video stream header's scale and
// rate become `den` / `num` frames a second. False when the headers are not found.
bool RewriteAviRate(int fd, int64_t end, int32_t num, int32_t den);

// MP4 with one video track: the track's time scale is set so that its commonest frame
// duration lasts 1 / `fps` seconds, and the movie, track and edit durations are scaled
// to match. False when the boxes are not found.
bool RewriteMp4Rate(int fd, int64_t end, double fps);

}  // namespace vgrab
