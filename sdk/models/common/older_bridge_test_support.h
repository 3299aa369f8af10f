// Test support of cameras 1239 and 120F: their records, the writes and requests the
// simulated camera saw, and a fixture that opens a driver on a simulated camera whose
// identity answer a test may change.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "base/usb/usb_frame_read.h"
#include "base/usb/vendor_request.h"
#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/model_pixel_format.h"
#include "models/common/c2630_test_support.h"
#include "models/common/older_bridge_camera.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_a::testing {

// The catalogue record whose first product id is `pid`.
inline size_t RecordOf(uint16_t pid) {
  EnsureModelsRegistered();
  const ModelTable& table = Models();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table.at(i) != nullptr && table.at(i)->pid0 == pid) return i;
  }
  ADD_FAILURE() << "no record of 0x" << std::hex << pid;
  return 0;
}

// The legacy steps (request 0x01) since `mark`.
inline std::vector<uint16_t> LegacySteps(camsim::SimCamera& cam, size_t mark) {
  std::vector<uint16_t> steps;
  for (const camsim::Op& op : Requests(cam, mark, 0x01)) steps.push_back(op.wire_value);
  return steps;
}
// The sensor-space reads of `reg` since `mark`.
inline size_t IdReads(camsim::SimCamera& cam, size_t mark, uint32_t reg) {
  size_t n = 0;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterRead)) {
    n += op.space == camsim::Space::kSensor && op.address == reg;
  }
  return n;
}

// The format request since `mark`: once, for `out`.
inline void ExpectOneFormat(camsim::SimCamera& cam, size_t mark, const SensorOutput& out) {
  const std::vector<camsim::Op> format = Requests(cam, mark, 0x11);
  ASSERT_EQ(format.size(), 1u);
  EXPECT_EQ(format[0].wire_value, out.width);
  EXPECT_EQ(format[0].wire_index, out.height);
}

// What a sensor start since `mark` asked before the sensor: the format of `out`, legacy
// step 2 and one read of the identity register `id_reg`.
inline void ExpectStartPrologue(camsim::SimCamera& cam, size_t mark, const SensorOutput& out, uint32_t id_reg) {
  ExpectOneFormat(cam, mark, out);
  EXPECT_EQ(LegacySteps(cam, mark), std::vector<uint16_t>{2});
  EXPECT_EQ(IdReads(cam, mark, id_reg), 1u);
}

// The interface chip's older programme as the writes it makes.
inline Pairs OlderProgrammeWrites() { return WrittenRows(OlderBridgeProgrammeOf(kOlderBridge275a)); }

template <class Driver>
class OlderBridgeSimTest : public ostrel::testing::DriverSimTest<Driver, OlderBridgeRow> {
 protected:
  // Opens the driver of record `record` on `profile` (kept by the test: the camera
  // refers to it).
  Driver& OpenOn(const camsim::Profile& profile, size_t record, const OlderBridgeRow& row) {
    this->cam = &this->sim.Plug(profile);
    this->config = std::make_unique<Implcfg>("TestCam", "ini=" + (this->dir / "cam.ini").string());
    this->driver = std::make_unique<Driver>(row, Models().at(record), this->config.get(), this->sim.Path(*this->cam));
    EXPECT_EQ(this->driver->OpenUSB(nullptr), S_OK);
    this->driver->m_status = S_OK;
    this->driver->PlbFirstOpen2();
    return *this->driver;
  }
  // `name`'s profile with the sensor's identity register answering `id`.
  const camsim::Profile& WithIdentity(const char* name, uint16_t id) {
    profile_ = *camsim::FindProfile(name);
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& r : answers_) {
      if (r.space == camsim::Space::kSensor) r.value = id;
    }
    profile_.responders = answers_;
    return profile_;
  }
  // The open touched no register and sent no request the camera does not know.
  void ExpectTheOpenOnlyOpened() {
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kRegisterRead), 0u);
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kRegisterWrite), 0u);
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
  // A started driver reads a frame of `out` one-byte samples whole, its last packet 32
  // bytes short (the bridge's packet check takes the rest from one more packet).
  void ExpectAFrameWithAShortLastPacketReadWhole(Driver& d, const SensorOutput& out) {
    camsim::FrameStream stream(*this->cam, this->SmallFrames({out.width, out.height, camsim::PixelEncoding::kRaw8, 8}));
    camsim::StreamFaults faults;
    faults.early_end = 32;
    stream.SetFaults(faults);
    stream.Start();
    std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
    PlbFrame f;
    f.data = buffer.data();
    f.pixel_format = RAW8;
    ASSERT_EQ(d.ReadFrame(f, out.width, out.height, nullptr), 1);
    EXPECT_EQ(buffer, stream.ExpectedFrame(0, 0, 0));
    EXPECT_EQ(GetFrameReadCounters(d).bad_blocks, 0u);
  }
  // The base's guide pulse: request 0x82 + direction in 30 ms units and their rest; a
  // direction past 4 is refused with nothing sent.
  void ExpectTheGuidePulse(Driver& d) {
    size_t mark = this->cam->trace().Mark();
    EXPECT_EQ(d.St4PlusGuide(2, 1000), S_OK);
    const std::vector<camsim::Op> pulse = Requests(*this->cam, mark, 0x84);
    ASSERT_EQ(pulse.size(), 1u);
    EXPECT_EQ(pulse[0].wire_value, 33);
    EXPECT_EQ(pulse[0].wire_index, 10);
    mark = this->cam->trace().Mark();
    EXPECT_EQ(d.St4PlusGuide(5, 1000), E_INVALIDARG);
    EXPECT_TRUE(this->cam->trace().Since(mark).empty());
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
  void Replug() {
    this->driver.reset();
    this->sim.Unplug(*this->cam);
  }

  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

}  // namespace ostrel::models::cmos_a::testing
