// Fixture of the tests that drive model drivers through the camera object.
#pragma once

#include <gtest/gtest.h>

#include "base/log/global_options.h"
#include "base/usb/usb_test_support.h"
#include "catalogue/model_catalogue.h"

namespace ostrel {

class DriverCameraFixture : public CUsbSimTest {
 protected:
  void SetUp() override {
    EnsureModelsRegistered();
    // Two processors: a monochrome pipeline then starts no helper threads, which the
    // virtual clock could not follow.
    saved_processors_ = g_logical_processors;
    g_logical_processors = 2;
  }
  void TearDown() override {
    g_logical_processors = saved_processors_;
    CUsbSimTest::TearDown();
  }

 private:
  uint32_t saved_processors_ = 1;
};

}  // namespace ostrel
