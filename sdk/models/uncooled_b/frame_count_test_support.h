// What the tests of the group-B cameras that count their frames in 0x0A00 and run two
// readout modes share (11C2 / E317 and 10F6 / 100B): the record table's row, a fixture
// that opens or starts a record's simulated camera, and the trigger-mode switch and
// counted trigger every member answers the same way (their golden scenarios are
// golden/frame_count.steps).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "models/common/sensor_window_sim_test.h"
#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"

namespace ostrel::models::uncooled_b::testing {

template <class Row>
struct CountRecord {
  const char* name;  // test name, or golden file name
  size_t record;
  const char* model;
  const Row* row;
  bool usb3;
};
template <class Row>
void PrintTo(const CountRecord<Row>& r, std::ostream* out) {
  *out << r.name;
}
template <class Row>
std::string CountRecordName(const ::testing::TestParamInfo<CountRecord<Row>>& info) {
  return info.param.name;
}

template <class Driver, class Row>
class FrameCountSimTest : public cooled_a::testing::SensorWindowSimTest<Driver, Row>,
                          public ::testing::WithParamInterface<CountRecord<Row>> {
 protected:
  using Base = cooled_a::testing::SensorWindowSimTest<Driver, Row>;
  using Param = ::testing::WithParamInterface<CountRecord<Row>>;

  Driver& OpenRecord() { return this->Open(Param::GetParam().record, Param::GetParam().model, *Param::GetParam().row); }
  Driver& Started(uint8_t index, uint8_t format) {
    Driver& d = OpenRecord();
    this->stream_ = this->Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }

  // The values sensor `reg` received on request 0x26 since `mark`, in order.
  std::vector<uint32_t> I2cValues(size_t mark, uint32_t reg) const {
    std::vector<uint32_t> out;
    for (const auto& [address, value] : this->Writes(mark, camsim::Space::kSonyI2c))
      if (address == reg) out.push_back(value);
    return out;
  }

  // A refused row of the start table ends the start with the failure: no readout rows,
  // no frame count, no fan word.
  void ExpectARefusedStartTableFailsTheStart() {
    Driver& d = OpenRecord();
    camsim::Faults faults;
    faults.stall_after = 3;
    faults.stall_next = 2;
    this->cam->SetFaults(faults);
    const size_t mark = this->cam->trace().Mark();
    const HRESULT hr = d.StartCamera(0);
    this->cam->SetFaults({});
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(this->ValuesOf(mark, 0x0200).empty());
    EXPECT_TRUE(this->ValuesOf(mark, 0x0A00).empty());
    EXPECT_TRUE(this->ValuesOf(mark, 0x0C00).empty());
  }

  // Into software trigger (0x0A00 = 0, 0, a stream reset), a count of 3 (read as frames
  // of `width` x `height` at 8 bits when `read`), a start in trigger mode that leaves
  // the stream off after its first run, and back to video mode.
  void ExpectTriggerSwitchAndCount(Driver& d, bool read, uint32_t width, uint32_t height) {
    using uncooled_a::testing::Values;
    d.m_trigger_mode.store(1);
    size_t mark = this->cam->trace().Mark();
    d.SetTriggerMode(0);
    EXPECT_EQ(this->ValuesOf(mark, 0x0A00), (Values{0, 0}));
    EXPECT_EQ(this->StreamResets(mark), 1u);
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0x0A00), (Values{0, 3}));
    if (read) {
      EXPECT_EQ(this->ReadFrames(d, 3, width, height, 1, this->buffer_, 4).size(), 3u);
    }
    d.StopCamera();
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF, 0, 0}));
    d.m_trigger_mode.store(0);
    mark = this->cam->trace().Mark();
    d.SetTriggerMode(1);
    EXPECT_EQ(this->ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
};

// A member's camera on firmware that sends the frame words (flag 1): a word in front of
// the pixels and the same (or, while `torn_`, another) word as the last of the transfer.
// `kept_` holds the pixels the leading word covered (bytes 4-7), for the check after
// the driver moves the frame down.
template <class Driver, class Row>
class FrameWordsSimTest : public cooled_a::testing::SensorWindowSimTest<Driver, Row>,
                          public ::testing::WithParamInterface<CountRecord<Row>> {
 protected:
  using Base = cooled_a::testing::SensorWindowSimTest<Driver, Row>;
  using Param = ::testing::WithParamInterface<CountRecord<Row>>;

  Driver& OpenMarkedFirmware() {
    const CountRecord<Row>& r = Param::GetParam();
    profile_ = *camsim::FindProfile(r.model);
    profile_.feature_level = 1;
    this->cam = &this->sim.Plug(profile_);
    this->config = std::make_unique<Implcfg>("TestCam", "ini=" + (this->dir / "cam.ini").string());
    this->driver = std::make_unique<Driver>(*r.row, Models().at(r.record), this->config.get(), this->sim.Path(*this->cam));
    EXPECT_EQ(this->driver->OpenUSB(nullptr), S_OK);
    camsim::FrameStream::Settings settings;
    settings.pattern_period = 1;  // sizes, trailers and timing are checked, not pixels
    settings.frame = *this->cam->profile().frame;
    settings.frame.trailer.length = 8;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    this->stream_ = std::make_unique<camsim::FrameStream>(*this->cam, settings);
    this->cam->SetFrameSource([this](uint8_t* data, uint32_t length, uint32_t& transferred, win::Event& cancel) {
      const usb::SimResult res = this->stream_->Serve(data, length, transferred, cancel);
      Mark(data, transferred);
      return res;
    });
    return *this->driver;
  }
  void Mark(uint8_t* data, uint32_t n) {
    const size_t frame = this->stream_->FrameBytes();
    for (uint32_t i = 0; i < n; ++i, ++at_) {
      if (at_ == frame) at_ = 0;
      if (at_ >= 4 && at_ < 8) kept_[at_ - 4] = data[i];
      if (at_ < 4) data[i] = uint8_t(0xA0 + at_);
      if (at_ >= frame - 4) data[i] = uint8_t((torn_.load() ? 0xB0 : 0xA0) + (at_ - (frame - 4)));
    }
  }
  // A whole frame of `width` x `height` at 8 bits starts the buffer with its pixels; a
  // torn one answers 0 and stays where it came; the next whole one is kept again.
  void ExpectWholeFramesKeptAndTornOnesDropped(Driver& d, uint32_t width, uint32_t height) {
    std::vector<uint8_t> buffer(size_t(width) * height + 8, 0);
    PlbFrame f;
    f.data = buffer.data();
    f.pixel_format = 0;
    const auto head = [&] { return std::vector<uint8_t>(buffer.begin(), buffer.begin() + 4); };
    ASSERT_EQ(d.ReadFrame(f, width, height, nullptr), 1);
    EXPECT_EQ(head(), std::vector<uint8_t>(kept_.begin(), kept_.end()));
    torn_.store(true);
    EXPECT_EQ(d.ReadFrame(f, width, height, nullptr), 0);
    EXPECT_EQ(buffer[buffer.size() - 1], 0xB3);
    torn_.store(false);
    ASSERT_EQ(d.ReadFrame(f, width, height, nullptr), 1);
    EXPECT_EQ(head(), std::vector<uint8_t>(kept_.begin(), kept_.end()));
  }
  void TearDown() override {
    if (this->cam != nullptr) this->cam->SetFrameSource({});
    Base::TearDown();
  }

  camsim::Profile profile_{};
  size_t at_ = 0;  // in the frame being sent
  std::atomic<bool> torn_{false};
  std::array<uint8_t, 4> kept_{};
};

}  // namespace ostrel::models::uncooled_b::testing
