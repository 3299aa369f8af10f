// A device source on a fake V4L2 camera, for tests of the source and its controls.
#pragma once

#include <memory>

#include "source_v4l2.h"
#include "v4l2_fake.h"

namespace vgrab::testing {

struct FakeDevice {
  static constexpr const char* kPath = "/fake/video0";

  explicit FakeDevice(FakeDeviceConfig config = {}) {
    io->AddDevice(kPath, std::move(config));
    source = MakeDeviceSourceOn(io, kPath, 0);
  }

  std::shared_ptr<FakeV4l2Io> io = std::make_shared<FakeV4l2Io>();
  std::unique_ptr<DeviceSource> source;
};

}  // namespace vgrab::testing
