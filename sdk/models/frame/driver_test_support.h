// Test fixture for the model drivers on simulated cameras: the driver of a catalogue
// record opened on a simulated camera of the model (chip id checked), first-open
// steps run, with a private INI file as its configuration.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "base/config/implcfg.h"
#include "base/plbase/frame_step.h"
#include "base/usb/usb_test_support.h"
#include "camsim/frame_stream.h"
#include "camsim/group1_profiles.h"
#include "catalogue/model_catalogue.h"
#include "win/virtual_clock.h"

namespace ostrel::testing {

// A folder of this test program's scratch space (OSTREL_TEST_TMP, else /tmp), created.
inline std::filesystem::path ScratchDir(const char* name) {
  const char* base = std::getenv("OSTREL_TEST_TMP");
  const std::filesystem::path dir = std::filesystem::path(base != nullptr ? base : "/tmp") / name;
  std::filesystem::create_directories(dir);
  return dir;
}

// A thread that takes part in the test's virtual clock, so time moves only when it too
// waits.
template <class F>
std::thread ClockThread(F body) {
  return std::thread([place = win::ClockParticipant::Reserve(), body]() mutable {
    place.Bind();
    body();
  });
}

template <class Driver, class Row>
class DriverSimTest : public CUsbSimTest {
 protected:
  void SetUp() override {
    EnsureModelsRegistered();
    dir = ScratchDir("model_drivers");
  }
  void TearDown() override {
    driver.reset();
    CUsbSimTest::TearDown();
  }
  Driver& Open(size_t record, const char* model, const Row& row) { return OpenOnProfile(record, *camsim::FindProfile(model), row); }
  // As Open, on a camera of `profile` (kept by the caller while the camera lives).
  Driver& OpenOnProfile(size_t record, const camsim::Profile& profile, const Row& row) {
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<Driver>(row, Models().at(record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  // Register values as the camera holds them, by space.
  uint32_t Reg(uint32_t address) const { return cam->Register(camsim::Space::kRegister, address); }
  uint32_t I2c(uint32_t address) const { return cam->Register(camsim::Space::kSonyI2c, address); }
  uint32_t Fpga(uint32_t address) const { return cam->Register(camsim::Space::kFpga, address); }
  // The opened camera's frame description with small frames of `geometry`.
  camsim::FrameStream::Settings SmallFrames(const camsim::FrameGeometry& geometry) const {
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.frame.geometry = geometry;
    return settings;
  }

  std::filesystem::path dir;
  camsim::SimCamera* cam = nullptr;
  std::unique_ptr<Implcfg> config;
  std::unique_ptr<Driver> driver;
};

// Frames of w x h (plus `trailer` bytes) read on a clock thread from construction until
// Stop, at least three of them unless a read fails: the grab thread of a streaming test.
template <class Driver>
class FrameReaderThread {
 public:
  FrameReaderThread(Driver& d, uint32_t w, uint32_t h, uint32_t trailer)
      : buffer_(size_t(w) * h + trailer), thread_(ClockThread([this, &d, w, h] {
          while (!done_.load() || seqs_.size() < 3) {
            PlbFrame f;
            f.data = buffer_.data();
            if (d.ReadFrame(f, w, h, nullptr) != 1) break;
            seqs_.push_back(f.info.seq);
          }
        })) {}
  // Joins the thread (inside the caller's win::ForeignWaitScope) and checks that at least
  // two frames came, each numbered one after the one before.
  void StopExpectingFramesInSequence() {
    done_ = true;
    thread_.join();
    ASSERT_GE(seqs_.size(), 2u);
    for (size_t i = 1; i < seqs_.size(); ++i) EXPECT_EQ(seqs_[i], seqs_[i - 1] + 1);
  }

 private:
  std::atomic<bool> done_{false};
  std::vector<uint8_t> buffer_;
  std::vector<uint32_t> seqs_;
  std::thread thread_;
};

}  // namespace ostrel::testing
