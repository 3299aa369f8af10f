// Test fixture for drivers on simulated cameras whose answers a test replaces: a
// training state that never comes, a chip id that never matches, and the register
// counts and frame settings those tests read.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/log/trace_log.h"
#include "win/clock.h"
#include "win/debug_output.h"

#include "camsim/frame_stream.h"
#include "catalogue/model_catalogue.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::testing {

// The trace lines written while it lives, normal and error levels on.
class CollectedTrace {
 public:
  CollectedTrace() {
    g_private_flag.store(kFlagLevelNormal | kFlagLevelError);
    win::SetDebugSinkForTesting([this](std::string_view text) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.emplace_back(text);
    });
  }
  ~CollectedTrace() {
    win::SetDebugSinkForTesting({});
    g_private_flag.store(0);
  }
  CollectedTrace(const CollectedTrace&) = delete;
  CollectedTrace& operator=(const CollectedTrace&) = delete;
  size_t Count(std::string_view needle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const std::string& line : lines_) n += line.find(needle) != std::string::npos;
    return n;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

template <class Driver, class Row>
class VariantSimTest : public DriverSimTest<Driver, Row> {
 protected:
  // Plugs `model` with `answers` in place of its own for the same registers and opens
  // `record` on it; the open's result is `opened`, and the first-open steps run after a
  // successful one.
  Driver& OpenVariant(const Row& row, size_t record, const char* model, std::span<const camsim::Responder> answers,
                      HRESULT opened = S_OK) {
    profile_ = *camsim::FindProfile(model);
    responders_.clear();
    for (const camsim::Responder& r : profile_.responders) {
      bool replaced = false;
      for (const camsim::Responder& a : answers) replaced = replaced || (a.space == r.space && a.address == r.address);
      if (!replaced) responders_.push_back(r);
    }
    responders_.insert(responders_.end(), answers.begin(), answers.end());
    profile_.responders = responders_;
    this->cam = &this->sim.Plug(profile_);
    this->config = std::make_unique<Implcfg>("TestCam", "ini=" + (this->dir / "cam.ini").string());
    this->driver = std::make_unique<Driver>(row, Models().at(record), this->config.get(), this->sim.Path(*this->cam));
    EXPECT_EQ(this->driver->OpenUSB(nullptr), opened);
    if (SUCCEEDED(opened)) {
      this->driver->m_status = S_OK;
      this->driver->PlbFirstOpen2();
    }
    return *this->driver;
  }
  // Frames of the geometry the driver programmed.
  camsim::FrameStream::Settings RegisterFrames() const {
    camsim::FrameStream::Settings settings;
    settings.frame = *this->cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    return settings;
  }
  size_t Writes(size_t mark, uint32_t reg) const {
    size_t n = 0;
    for (const camsim::Op& op : this->cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) n += op.address == reg;
    return n;
  }
  // Times of the host's reads of `reg`: each is two requests 1 ms apart, the first counts.
  std::vector<uint64_t> HostReadTimes(size_t mark, uint32_t reg) const {
    std::vector<uint64_t> times;
    size_t n = 0;
    for (const camsim::Op& op : this->cam->trace().Since(mark, camsim::OpKind::kRegisterRead)) {
      if (op.address == reg && n++ % 2 == 0) times.push_back(op.time_ns);
    }
    return times;
  }
  // The open read the chip id and, after it, the FPGA version word.
  bool OpenReadChipIdThenVersion() const {
    bool chip = false, version = false;
    for (const camsim::Op& op : this->cam->trace().Since(0, camsim::OpKind::kRegisterRead)) {
      chip = chip || op.address == 0xFF00;
      version = version || (chip && op.address == 0xFE00);
    }
    return chip && version;
  }
  // Reads `count` frames of w x h at `bytes` per sample (68-byte trailer) and checks that
  // each left the camera at that size; answers them.
  std::vector<PlbFrame> ReadFrames(Driver& d, size_t count, uint32_t width, uint32_t height, uint32_t bytes = 1) {
    buffer_.assign(size_t(width) * height * bytes + 68, 0);
    std::vector<PlbFrame> frames(count);
    const size_t before = this->cam->trace().Mark();
    for (PlbFrame& f : frames) {
      f.data = buffer_.data();
      f.pixel_format = d.m_pixel_format;
      EXPECT_EQ(d.ReadFrame(f, width, height, nullptr), 1);
    }
    for (const camsim::Op& op : this->cam->trace().Since(before, camsim::OpKind::kFrame)) {
      EXPECT_EQ(op.length, buffer_.size());
    }
    return frames;
  }
  // Two streamed frames follow each other: consecutive counters, stamps a period apart
  // (the simulator's 33 ms at the trailer's 100 ticks per microsecond).
  void ExpectConsecutiveFrames(Driver& d, uint32_t width, uint32_t height, uint32_t bytes) {
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, width, height, bytes);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
  }
  // A software trigger of `count` frames releases exactly that many.
  void ExpectTriggeredFrames(Driver& d, uint16_t count, uint32_t width, uint32_t height) {
    const size_t mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(count), S_OK);
    EXPECT_EQ(this->Reg(0xEC03), count);
    (void)ReadFrames(d, count, width, height);
    win::SleepMs(500);
    EXPECT_EQ(this->cam->trace().Since(mark, camsim::OpKind::kFrame).size(), count);
  }
  // Per host read, the state a sequence responder answers (each read asks twice).
  static std::vector<uint16_t> AnsweredTwice(std::span<const uint16_t> states) {
    std::vector<uint16_t> answers;
    for (uint16_t s : states) answers.insert(answers.end(), {s, s});
    return answers;
  }

 private:
  camsim::Profile profile_;
  std::vector<camsim::Responder> responders_;
  std::vector<uint8_t> buffer_;
};

}  // namespace ostrel::testing
