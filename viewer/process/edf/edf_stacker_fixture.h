// A stacker on the calling thread for the stacker's tests (test code only): frames in
// memory loaded into it, its callbacks recorded, and a stand-in method whose fusion
// is frame 0 itself, so a job's result shows what loading and alignment left.
#pragma once

#include "edf_stacker.h"
#include "edf_test_support.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace edf_test {

inline bool StackNothing(EdfStacker&, int32_t) { return true; }
inline bool FuseFrameZero(EdfStacker& stacker, const EdfOptions&) {
  return stacker.CopyBuffer(0, kEdfSlotOutput) || stacker.ReportNoMemory();
}
inline constexpr EdfStacker::Method kFrameZeroMethod{StackNothing, FuseFrameZero};

struct StackerFixture {
  explicit StackerFixture(bool depth_map = false) : stacker(depth_map, run, kFrameZeroMethod) {}

  bool Load(const std::vector<Rows>& frames, int32_t width, int32_t height) {
    const std::vector<const uint8_t*> p = Pointers(frames);
    return stacker.LoadImages(p.data(), int32_t(p.size()), width, height);
  }
  // Frame f's interior as 24-bit rows.
  Rows Interior(int32_t frame) {
    const uint32_t* words = stacker.Acquire<uint32_t>(frame);
    Rows rows = MakeRows(stacker.Width(), stacker.Height(), [&](int x, int y) {
      const uint32_t w = words[size_t(stacker.margin() + y) * size_t(stacker.padded_width()) +
                               size_t(stacker.margin() + x)];
      return std::array<int, 3>{int(w & 0xFF), int(w >> 8 & 0xFF), int(w >> 16 & 0xFF)};
    });
    stacker.ReleaseBuffer(frame);
    return rows;
  }
  // A whole frame slot, W' x H' words.
  std::vector<uint32_t> Words(int32_t slot) {
    const uint32_t* words = stacker.Acquire<uint32_t>(slot);
    std::vector<uint32_t> copy(words, words + size_t(stacker.padded_width()) * size_t(stacker.padded_height()));
    stacker.ReleaseBuffer(slot);
    return copy;
  }

  std::atomic<int32_t> running{1};
  CallbackLog log;
  EdfReport report{CallbackLog::Callback, log.User()};
  EdfRun run{running, report, edf_pixwork_calls()};
  EdfStacker stacker;
};

}  // namespace edf_test
