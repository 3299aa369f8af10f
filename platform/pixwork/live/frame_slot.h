// The frame inputs of the live engines (focus stacking, frame stacking): a capture
// thread puts frames in, the engine's own thread takes them out.
//
// Contract
// - Put copies the caller's rows before it returns and never waits for the consumer:
//   the copy is made outside the lock into a spare buffer, and the lock is held only
//   to queue it. A full input drops its oldest frame (capacity 1: the newest frame
//   replaces one not yet taken), so a slow engine costs frames, never capture time.
// - Take blocks the consumer, through the installed clock (win/clock.h), until a frame
//   is there and the input is not held, or until Close; frames come out oldest first.
// - Before Open and after Close, Put ignores frames; Close also drops what is queued
//   and releases the consumer (Take answers false), so an engine's stop is Close and a
//   join. Open after Close accepts frames again.
// - The tag travels with the frame unchanged (the frame path's record pointer, time
//   stamp and value); the format is checked here, the meaning of a format change is
//   the engine's.
//
// Threads and lock: any number of producers and one consumer; every member below is
// guarded by mutex_, which no caller's code ever runs under. Buffers handed out by Take
// belong to the consumer until its next Take, which recycles them as spares.
#pragma once

#include "pixwork/pixwork_frame.h"
#include "win/condition_variable.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace pixwork::live {

// The shape of a frame: rows bottom-up, `stride` bytes apart, three samples a pixel of
// one byte (bits 8) or two (bits 9..16, `bits` of them significant).
struct FrameFormat {
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  int32_t bits = 0;

  bool operator==(const FrameFormat&) const = default;
  int32_t BytesPerSample() const { return bits > 8 ? 2 : 1; }
  size_t RowBytes() const { return size_t(width) * 3u * size_t(BytesPerSample()); }
  size_t Bytes() const { return size_t(stride) * size_t(height); }
  // Sides 1..65535, bits 8..16 and a stride that holds a row.
  bool Valid() const;
};

// The format of a capture-engine hook frame: the bitmap stride ((width x bits per pixel
// + 31) / 32) x 4 of 24 or 48 bits a pixel. Invalid values stay invalid.
FrameFormat HookFrameFormat(int32_t width, int32_t height, int32_t bits);
// The format a frame record gives (its own stride); invalid for a null record or one
// without three channels.
FrameFormat RecordFormat(const pixwork_frame* frame);

// What the frame path passes along with a frame, handed back unchanged.
struct FrameTag {
  const pixwork_frame* frame = nullptr;
  int64_t timestamp = 0;
  intptr_t value = 0;
};

// A frame owned by the input or its consumer: rows of format.Bytes() bytes.
struct FrameCopy {
  FrameFormat format;
  FrameTag tag;
  std::vector<uint8_t> rows;
  // The copy as a frame record (pointing into `rows`).
  pixwork_frame Record();
};

class FrameInput {
 public:
  // At least 1.
  explicit FrameInput(size_t capacity);
  FrameInput(const FrameInput&) = delete;
  FrameInput& operator=(const FrameInput&) = delete;

  // Copies the frame in: false when the input is not open, the format is invalid,
  // `rows` is null or no memory was left (nothing queued then).
  bool Put(const FrameFormat& format, const void* rows, const FrameTag& tag = {});
  // Waits for the oldest frame and moves it into `frame` (whose previous buffer
  // becomes a spare); false once the input is closed.
  bool Take(FrameCopy& frame);

  void Open();
  void Close();
  bool IsOpen() const;
  // While held, Take waits even when frames are queued (tests use it to make the
  // consumer fall behind at a known point).
  void Hold(bool held);

  // Nothing queued and the consumer back in Take (or never out of it): every frame
  // put so far has been dealt with.
  bool Idle() const;

  // Frames dropped because the input was full, since construction.
  uint64_t Dropped() const;

 private:
  const size_t capacity_;
  mutable std::mutex mutex_;
  win::ConditionVariable changed_;
  bool open_ = false;
  bool held_ = false;
  bool inUse_ = false;  // a taken frame is being worked on
  uint64_t dropped_ = 0;
  std::deque<FrameCopy> queued_;
  std::vector<FrameCopy> spares_;
};

}  // namespace pixwork::live
