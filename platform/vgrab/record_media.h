// AVI and MP4 recordings through libavformat and libavcodec: MJPEG (with a quality)
// or uncompressed BGR in AVI, H.264 in MP4 (MPEG-4 part 2 when libx264 is missing,
// said in the log). The one muxer behind the recorder and the time-lapse writer.
//
// The file is written through our own I/O so that room for the index is reserved
// ahead of the frames: a disk that fills up still takes the index, and the file
// stays playable with every frame written before the failure.
//
// Ownership: one MediaWriter per file, used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vgrab {

enum class MediaCodec : int32_t { kMjpeg = 0, kUncompressed = 1, kH264 = 2 };

struct MediaWriterOptions {
  MediaCodec codec = MediaCodec::kMjpeg;  // kH264 writes MP4, the others AVI
  int32_t width = 0;
  int32_t height = 0;
  // Frames per second as a fraction (e.g. 30000 / 1001).
  int32_t rate_num = 25;
  int32_t rate_den = 1;
  int32_t quality = 90;         // MJPEG, 1..100
  int32_t bitrate_scale = 100;  // H.264, percent of the bit rate chosen for the size and rate
  // A libx264 preset taken as it is; null for the writer's own tuning, which keeps a
  // camera's rate where "veryfast" fell behind (record_media.cpp says how it was chosen).
  const char* preset = nullptr;
};

// Makes MJPEG writers convert grey pictures through the scaler as well, so tests
// compare both roads.
void SetScalerOnlyForTesting(bool on);

// libx264's preset and parameters where the caller names none (record_media.cpp says
// how they were chosen); a benchmark's peer encodes with the same.
inline constexpr const char* kLiveX264Preset = "ultrafast";
inline constexpr const char* kLiveX264Params = "cabac=1:bframes=3:mbtree=1:rc-lookahead=10";

// One row of `width` BGR pixels of a picture the grey road takes: the green samples
// into `luma`; false when a pixel's three samples differ (`luma` is then of no use).
// Exposed so a test holds the vector form to the plain one; kVector runs the SSSE3
// form where the processor has it.
enum class GreyRowForm : uint8_t { kPlain, kVector };
bool GreyRow(const uint8_t* in, uint8_t* luma, int width, GreyRowForm form);

// `fps` (clamped to 0.01..1000, 25 when not a number) as a fraction with a
// denominator of 1 or 100.
void RateFraction(double fps, int32_t* num, int32_t* den);

class MediaWriter {
 public:
  // Null with a reason in `*error` when the file or the encoder cannot be opened;
  // no file is left behind then.
  static std::unique_ptr<MediaWriter> Open(const std::string& path, const MediaWriterOptions& options,
                                           std::string* error);
  ~MediaWriter();
  MediaWriter(const MediaWriter&) = delete;
  MediaWriter& operator=(const MediaWriter&) = delete;

  // One BGR24 picture of the writer's size: rows `stride` bytes apart, top row first
  // unless `bottom_up`. False when encoding or writing failed (Error() tells why;
  // DiskFull() for a full disk or a file-size limit).
  bool Write(const uint8_t* rows, size_t stride, bool bottom_up);
  // The rate the frames were measured at (frames a second): Close writes it into the
  // header in place of the one the file was opened with. Ignored when not positive.
  void SetMeasuredRate(double fps);
  // Flushes the encoder and writes the index; idempotent. False when that failed.
  bool Close();
  int64_t Frames() const;
  uint64_t Bytes() const;
  bool DiskFull() const;
  const std::string& Error() const;
  // The encoder in use ("mjpeg", "rawvideo", "libx264" or "mpeg4").
  const char* EncoderName() const;

  struct State;

 private:
  explicit MediaWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vgrab
