// Fixture of the driver tests of the classes on PairSensorModel (and of the other Oc
// classes on 16-bit-address sensors): a record of a model's row on its simulated camera,
// started at an index and depth, with the sensor's received values, its timing
// registers read back, the vendor requests counted, the processor checks these classes
// share, and the frame source torn down before the camera.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "camsim/frame_stream.h"
#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/frame/raw_frame.h"

namespace ostrel::models::onboard_isp::testing {

template <class Row>
struct PairRecord {
  const char* name;
  size_t record;
  const char* model;
  const Row* row;
  bool usb3;
};
template <class Row>
void PrintTo(const PairRecord<Row>& r, std::ostream* out) {
  *out << r.name;
}

template <class Driver, class Row>
class PairSensorSimTest : public cooled_a::testing::SensorWindowSimTest<Driver, Row>,
                          public ::testing::WithParamInterface<PairRecord<Row>> {
 protected:
  using Base = cooled_a::testing::SensorWindowSimTest<Driver, Row>;
  using Values = std::vector<uint32_t>;

  const PairRecord<Row>& P() const { return this->GetParam(); }
  const Row& R() const { return *P().row; }
  Driver& OpenRecord() { return Base::Open(P().record, P().model, R()); }
  Driver& Started(uint8_t index, uint8_t format) {
    Driver& d = OpenRecord();
    Base::stream_ = Base::Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    return d;
  }
  void Unplug() {
    Base::stream_.reset();
    Base::driver.reset();
    Base::sim.Unplug(*Base::cam);
    Base::cam = nullptr;
  }
  // The camera sends the window it was programmed with, at the depth it was given.
  void StreamAt(bool deep) {
    Base::stream_.reset();
    camsim::FrameStream::Settings settings;
    settings.pattern_period = 1;  // sizes, trailers and timing are checked, not pixels
    settings.frame = *Base::cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    if (deep) {
      settings.frame.geometry.encoding = camsim::PixelEncoding::kRaw16;
      settings.frame.geometry.bits = 16;
    }
    Base::stream_ = std::make_unique<camsim::FrameStream>(*Base::cam, settings);
  }
  // Two frames of `w` x `h`, stamped and counted in the 60-byte trailer one frame period
  // apart: 0x4000 / 0x5000 lines of the 0x8000 line length at `line_clock_mhz` (the
  // simulator paces on whole ms).
  void ExpectStampedFrames(Driver& d, uint32_t w, uint32_t h, bool deep, double line_clock_mhz) {
    const std::vector<PlbFrame> frames = Base::ReadFrames(d, 2, w, h, deep ? 2 : 1, Base::buffer_, 60);
    ASSERT_EQ(frames.size(), 2u);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, 60u);
      EXPECT_EQ(f.info.flag & 3u, 3u);
    }
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    const double period_us = double(Base::Reg(0x4000) << 16 | Base::Reg(0x5000)) * Base::Reg(0x8000) / line_clock_mhz;
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), period_us, 1000.0);
  }
  // Values sensor register `reg` received since `mark`, by either writer.
  Values SensorWrites(size_t mark, uint32_t reg) const {
    Values out;
    for (const auto& [address, value] : Base::Writes(mark, camsim::Space::kSonyI2c))
      if (address == reg) out.push_back(value);
    return out;
  }
  // Vendor requests `request` since `mark`.
  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : Base::cam->trace().Since(mark, camsim::OpKind::kVendorRequest))
      n += op.request == request;
    return n;
  }
  uint32_t Hmax() const { return Base::I2c(0x302D) << 8 | Base::I2c(0x302C); }
  uint32_t Vmax() const { return Base::I2c(0x302A) << 16 | Base::I2c(0x3029) << 8 | Base::I2c(0x3028); }
  uint32_t Shr() const { return Base::I2c(0x3052) << 16 | Base::I2c(0x3051) << 8 | Base::I2c(0x3050); }
  size_t Unknown() const { return Base::cam->trace().CountSince(0, camsim::OpKind::kUnknown); }
  // The open: the record's link and processor flag, the chip id and the version word
  // read, one version byte, and the version word kept (answered with no further read).
  void ExpectTheOpen(Driver& d) {
    const ModelRecord& r = *Models().at(P().record);
    EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, P().usb3);
    EXPECT_EQ(r.info.flag & 0x40000u, 0x40000u);
    EXPECT_GE(Base::Reads(0, 0xFFFF), 1u);
    EXPECT_GE(Base::Reads(0, 0xFEFF), 1u);
    EXPECT_EQ(Requests(0, 0x10), 1u);
    const size_t mark = Base::cam->trace().Mark();
    uint16_t version = 0;
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0300);
    EXPECT_EQ(Base::Reads(mark, 0xFEFF), 0u);
  }
  // A version word that never comes fails the open with the read's failure (the
  // requests before it: the device's own six, two chip-id reads, the version byte), and
  // nothing reaches the sensor.
  void ExpectAnUnreadableVersionWordFailsTheOpen() {
    Base::cam = &Base::sim.Plug(*camsim::FindProfile(P().model));
    camsim::Faults faults;
    faults.stall_after = 9;
    faults.stall_next = 1000;
    Base::cam->SetFaults(faults);
    Base::config = std::make_unique<Implcfg>("TestCam", "ini=" + (Base::dir / "cam.ini").string());
    Base::driver = std::make_unique<Driver>(R(), Models().at(P().record), Base::config.get(), Base::sim.Path(*Base::cam));
    EXPECT_TRUE(FAILED(Base::driver->OpenUSB(nullptr)));
    Base::cam->SetFaults({});
    EXPECT_GE(Base::Reads(0, 0xFFFF), 1u);
    EXPECT_EQ(Requests(0, 0x10), 1u);
    EXPECT_TRUE(Base::Writes(0, camsim::Space::kSonyI2c).empty());
  }
  // A refused `sensor_request` ends the start before the processor is set up; a refused
  // register write (request 0x0B) ends it before 0xEE00.
  void ExpectARefusedStartNeverSetsTheProcessorDone(int32_t sensor_request) {
    for (const int32_t request : {sensor_request, 0x0B}) {
      SCOPED_TRACE(::testing::Message() << "request " << std::hex << request);
      Driver& d = OpenRecord();
      camsim::Faults faults;
      faults.stall_request = request;
      Base::cam->SetFaults(faults);
      const size_t mark = Base::cam->trace().Mark();
      EXPECT_TRUE(FAILED(d.StartCamera(0)));
      Base::cam->SetFaults({});
      EXPECT_TRUE(Base::ValuesOf(mark, 0xEE00).empty());
      if (request == sensor_request) {
        EXPECT_TRUE(Base::ValuesOf(mark, 0xF200).empty());
      }
      Unplug();
    }
  }
  // A whole frame of `index` in 12-bit samples is two bytes a pixel and the 60-byte
  // trailer, nothing more: read into a buffer of exactly that size, its trailer decoded.
  void ExpectAWholeDeepFrame(uint8_t index) {
    Driver& d = Started(index, 2);
    const OstrelResolution& res = Models().at(P().record)->info.res[index];
    PlbFrame f;
    f.pixel_format = 2;
    const auto size = RawFrameBytes(f, res.width, res.height, d.FrameRead());
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->bytes, uint64_t(res.width) * res.height * 2 + 60);
    const std::vector<PlbFrame> frames = Base::ReadFrames(d, 1, res.width, res.height, 2, Base::buffer_, 60);
    EXPECT_EQ(frames.at(0).info.flag & 3u, 3u);
  }
  // "isp" is read at each start: -1 writes the processor off and the rest of its set-up
  // (codes `bayer` and `demosaic`, the gamma switch's `gamma` values, 0xEE00) still; 0
  // follows the raw option; 1 is on even raw.
  void ExpectTheEnableDecidedAtEachStart(Driver& d, uint32_t bayer, uint32_t demosaic, const Values& gamma = {1}) {
    const struct {
      int32_t isp;
      bool raw;
      uint32_t enable;
    } cases[] = {{-1, false, 0}, {0, true, 0}, {1, true, 1}, {0, false, 1}};
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "isp " << c.isp << (c.raw ? ", raw" : ""));
      Base::config->isp = c.isp;
      Base::config->raw = c.raw;
      const size_t mark = Base::cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(0), S_OK);
      EXPECT_EQ(Base::ValuesOf(mark, 0xF200), Values{c.enable});
      EXPECT_EQ(Base::ValuesOf(mark, 0xFA00), gamma);
      EXPECT_EQ(Base::ValuesOf(mark, 0xF400), Values{bayer});
      EXPECT_EQ(Base::ValuesOf(mark, 0xF600), Values{demosaic});
      EXPECT_EQ(Base::ValuesOf(mark, 0xEE00), Values{1});
      d.StopCamera();
    }
  }
  // The last `n` camera-register writes since the open.
  std::vector<std::pair<uint32_t, uint32_t>> LastWrites(size_t n) const {
    const auto writes = Base::Writes(0);
    EXPECT_GE(writes.size(), n);
    if (writes.size() < n) return {};
    return {writes.end() - std::ptrdiff_t(n), writes.end()};
  }
  // Requests answered since `mark` before the first write to `reg`.
  size_t RequestsBeforeWrite(size_t mark, uint32_t reg) const {
    size_t requests = 0;
    for (const camsim::Op& op : Base::cam->trace().Since(mark)) {
      if (op.kind == camsim::OpKind::kRegisterWrite && op.address == reg) return requests - 1;  // its own came first
      requests += op.kind == camsim::OpKind::kVendorRequest;
    }
    return requests;
  }
  // "isp" is read at each start at index 0: -1 writes the processor off and the rest of
  // its set-up (`bayer`, `demosaic`, 0xEE00) still; 0 follows the raw option; 1 is on
  // even raw.
  void ExpectTheIspValueDecidesTheEnableAtEveryStart(uint32_t bayer, uint32_t demosaic) {
    Driver& d = OpenRecord();
    const struct {
      int32_t isp;
      bool raw;
      uint32_t enable;
    } cases[] = {{-1, false, 0}, {0, true, 0}, {1, true, 1}, {0, false, 1}};
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "isp " << c.isp << (c.raw ? ", raw" : ""));
      Base::config->isp = c.isp;
      Base::config->raw = c.raw;
      const size_t mark = Base::cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(0), S_OK);
      EXPECT_EQ(Base::ValuesOf(mark, 0xF200), Values{c.enable});
      EXPECT_EQ(Base::ValuesOf(mark, 0xFA00), Values{1});
      EXPECT_EQ(Base::ValuesOf(mark, 0xF400), Values{bayer});
      EXPECT_EQ(Base::ValuesOf(mark, 0xF600), Values{demosaic});
      EXPECT_EQ(Base::ValuesOf(mark, 0xEE00), Values{1});
      d.StopCamera();
    }
  }
  // A processor that refused its Bayer code was never set up: the start fails with the
  // write's failure, and neither the demosaic code nor 0xEE00 is written.
  void ExpectARefusedBayerCodeFailsTheStart() {
    Driver& d = OpenRecord();
    size_t mark = Base::cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const size_t before = RequestsBeforeWrite(mark, 0xF400);
    d.StopCamera();
    camsim::Faults faults;
    faults.stall_after = uint32_t(before);
    faults.stall_next = 1;
    Base::cam->SetFaults(faults);
    mark = Base::cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.StartCamera(0)));
    Base::cam->SetFaults({});
    EXPECT_EQ(Base::ValuesOf(mark, 0xF200), Values{1});
    EXPECT_TRUE(Base::ValuesOf(mark, 0xF600).empty());
    EXPECT_TRUE(Base::ValuesOf(mark, 0xEE00).empty());
  }
};

}  // namespace ostrel::models::onboard_isp::testing
