// Fixture of the driver tests of the classes on the first board of the 4640 x 3506
// sensor (the cooled CTecA7 and the uncooled cameras on the same board): frames of the
// profile's kind with the mode's 20 further rows (a trailer patch for the footer), and
// the checks every such class passes alike: the start at every resolution and depth,
// the aligned region streamed at its size, and the long-exposure footer that moves the
// data start within the 20 rows and re-arms the sensor.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "camsim/profile.h"
#include "catalogue/model_catalogue.h"
#include "models/common/family_a7.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/common/variant_sim_test_support.h"

namespace ostrel::models::cooled_a::testing {

template <class Driver, class Row>
class A7FirstSimTest : public SensorWindowSimTest<Driver, Row> {
 protected:
  using WriteList = group2::testing::WriteList;
  static constexpr uint8_t kDeep = 2;  // two bytes per sample
  static constexpr uint32_t kRowsAfter = 20;
  static constexpr uint32_t kLongExposureUs = 6000000;

  // Frames of the profile's kind at w x h (the camera sends the mode's 20 further rows).
  void StreamOf(uint32_t w, uint32_t h, bool deep, std::vector<uint8_t> trailer_patch = {}) {
    camsim::FrameStream::Settings settings = this->SmallFrames({});
    settings.pattern_period = 1;  // sizes, trailers and timing are checked, not pixels
    settings.frame.geometry = this->cam->profile().frame->geometry;
    settings.frame.geometry.width = w;
    settings.frame.geometry.height = h;
    if (deep) {
      settings.frame.geometry.encoding = camsim::PixelEncoding::kRaw16;
      settings.frame.geometry.bits = 16;
    }
    this->stream_.reset();
    this->stream_ = std::make_unique<camsim::FrameStream>(*this->cam, settings);
    if (!trailer_patch.empty()) {
      camsim::StreamFaults faults;
      faults.trailer_patch = std::move(trailer_patch);
      this->stream_->SetFaults(faults);
    }
  }
  std::vector<PlbFrame> Frames(Driver& d, size_t n, uint32_t w, uint32_t h, uint32_t bytes,
                               uint32_t trailer = 4) {
    this->buffer_.assign(size_t(w) * (h + kRowsAfter) * bytes + trailer, 0);
    std::vector<PlbFrame> frames(n);
    for (PlbFrame& f : frames) {
      f.data = this->buffer_.data();
      f.pixel_format = d.m_pixel_format;
      EXPECT_EQ(d.ReadFrame(f, w, h, nullptr), 1);
    }
    return frames;
  }
  WriteList SensorWrites(size_t mark) const { return this->Writes(mark, camsim::Space::kSensor); }
  // The driver of `record` opened on a camera that gives `answers` (footers, versions)
  // before its profile's; the fixture holds the camera's profile until the next such open.
  Driver& OpenWithAnswers(size_t record, const char* model, const Row& row,
                          std::vector<camsim::Responder> answers) {
    const camsim::Profile* base = camsim::FindProfile(model);
    EXPECT_NE(base, nullptr);
    answers_.assign(answers.begin(), answers.end());
    answers_.insert(answers_.end(), base->responders.begin(),
                    base->responders.end());  // first match wins
    profile_ = *base;
    profile_.responders = answers_;
    this->cam = &this->sim.Plug(profile_);
    this->config = std::make_unique<Implcfg>("TestCam", "ini=" + (this->dir / "cam.ini").string());
    this->driver = std::make_unique<Driver>(row, Models().at(record), this->config.get(),
                                            this->sim.Path(*this->cam));
    EXPECT_EQ(this->driver->OpenUSB(nullptr), S_OK);
    this->driver->m_status = S_OK;
    this->driver->PlbFirstOpen2();
    return *this->driver;
  }
  // The stop in a trigger mode: the stop table first, the sensor's 0x00 = 0 last.
  void ExpectStopsTheTriggerAndTheSensor(Driver& d) {
    d.m_trigger_mode = 1;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const size_t mark = this->cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    const WriteList w = this->Writes(mark);
    ASSERT_GE(w.size(), 4u);
    EXPECT_EQ(WriteList(w.begin(), w.begin() + 4),
              (WriteList{{0x0A00, 0}, {0xB600, 0}, {0xE600, 1}, {0x1200, 5}}));
    EXPECT_EQ(this->Writes(mark, camsim::Space::kSensor).back(), (std::pair<uint32_t, uint32_t>{0x00, 0}));
    EXPECT_EQ(this->Reg(0x0A00), 0u);
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
  // What the counted trigger and the long single frame write on a class's board: the
  // line-length register, the vertical starts of the long and the normal window at
  // index 0 with 8 bits, and the first FPGA rows of a short frame after a long one.
  struct LongTriggerRows {
    uint32_t line_register;
    uint32_t long_vstart;
    uint32_t vstart;
    WriteList leave;
  };
  // Started at index 0 in a trigger mode: up to exactly 5 s a count of 3 is released as
  // it stands and a single frame stays normal; above, a count of 2 writes nothing and
  // answers 0, one frame arms the long exposure through the long window with the long
  // line length between the speed's (a second one without the window), and the next
  // short frame leaves the long mode before the normal window.
  void ExpectCountedTriggerAndTheLongSingleFrame(Driver& d, const LongTriggerRows& rows) {
    using Values = std::vector<uint32_t>;
    d.m_trigger_mode = 1;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    ASSERT_EQ(d.SetExpoTime(5000000), S_OK);  // exactly 5 s stays normal
    size_t mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(this->Writes(mark), (WriteList{{0x0A00, 0}, {0x0A00, 3}}));
    EXPECT_EQ(SensorWrites(mark), (WriteList{{0x0A, 1}}));
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_FALSE(d.state().long_mode.load());
    EXPECT_TRUE(this->ValuesOf(mark, 0xA800).empty());
    // Above 5 s a count of more than one frame writes nothing and answers 0.
    ASSERT_EQ(d.SetExpoTime(5000001), S_OK);
    mark = this->cam->trace().Mark();
    EXPECT_EQ(d.SoftwareTrigger(2), S_OK);
    EXPECT_EQ(this->cam->trace().CountSince(mark, camsim::OpKind::kRegisterWrite), 0u);
    EXPECT_FALSE(d.state().long_mode.load());
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_TRUE(d.state().long_mode.load());
    EXPECT_EQ(this->ValuesOf(mark, 0xA800), Values{rows.long_vstart});
    const uint32_t line = uint32_t(d.state().line_length.load());
    EXPECT_EQ(this->ValuesOf(mark, rows.line_register), (Values{line, 660, line}));
    EXPECT_EQ(this->Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0x0A00, 1}));
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_TRUE(this->ValuesOf(mark, 0xA800).empty());  // re-armed without the window
    ASSERT_EQ(d.SetExpoTime(1000000), S_OK);
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_FALSE(d.state().long_mode.load());
    const WriteList w = this->Writes(mark);
    ASSERT_GE(w.size(), rows.leave.size());
    EXPECT_EQ(WriteList(w.begin(), w.begin() + ptrdiff_t(rows.leave.size())), rows.leave);
    EXPECT_EQ(this->Reg(0xA800), rows.vstart);
    EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x0A00, 1}));
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
  // Started at index 0 in a trigger mode with `format`, one long frame armed, and from
  // then on every register read refused (the footer's among them): the mark after it.
  size_t ArmALongFrameRefusingReads(Driver& d, uint8_t format) {
    d.m_pixel_format = format;
    d.m_trigger_mode = 1;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.SetExpoTime(kLongExposureUs), S_OK);
    EXPECT_EQ(d.SoftwareTrigger(1), S_OK);
    camsim::Faults faults;
    faults.stall_request = 0x0A;  // register reads
    this->cam->SetFaults(faults);
    return this->cam->trace().Mark();
  }

  void Replug() {
    this->stream_.reset();
    this->driver.reset();
    this->sim.Unplug(*this->cam);
  }

  // Every resolution and depth: readout mode and binning, depth, the mode's window
  // words, 0xB400 = 1, video running at the line length of the speed, frames of the
  // mode with the 20 rows and nothing decoded. `before` prepares the opened camera,
  // `after` checks more (the mark is the one before the start) and stops it.
  void ExpectStartsEveryMode(const std::function<Driver&()>& open, bool usb3,
                             const std::function<void(Driver&, bool)>& before,
                             const std::function<void(Driver&, bool, size_t)>& after) {
    struct Case {
      uint8_t index, format;
      uint32_t width, height, mode, binning, line_units, lines;
    };
    const Case cases[] = {
        {0, 0, 4640, 3506, 1, 0, 580, 3526},      {0, kDeep, 4640, 3506, 4, 0, 0x0244, 0x0DC6},
        {1, 0, 2304, 1750, 2, 1, 0x0180, 0x06EA}, {1, kDeep, 2304, 1750, 2, 1, 0x0180, 0x06EA},
        {2, 0, 1536, 1160, 3, 2, 0x0100, 0x049C}, {2, kDeep, 1536, 1160, 3, 2, 0x0100, 0x049C}};
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
      Driver& d = open();
      const bool deep = c.format == kDeep;
      StreamOf(c.width, c.height, deep);
      d.m_pixel_format = c.format;
      before(d, deep);
      const size_t mark = this->cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(c.index), S_OK);
      const std::vector<uint32_t> modes = this->ValuesOf(mark, 0x1200);
      ASSERT_FALSE(modes.empty());
      EXPECT_EQ(modes.front(), c.mode);
      EXPECT_EQ(this->Reg(0x2000), c.binning);
      EXPECT_EQ(this->Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(this->Reg(0xA200), c.line_units);
      EXPECT_EQ(this->Reg(0xA400), c.lines);
      EXPECT_EQ(this->Reg(0xB400), 1u);
      EXPECT_EQ(this->Reg(0x0A00), 0xFFFFu);
      EXPECT_EQ(this->Reg(0x8000), uint32_t(A7FirstLineLength(d.m_speed, {c.index, deep}, usb3)));
      const std::vector<PlbFrame> frames = Frames(d, 3, c.width, c.height, deep ? 2 : 1);
      for (const PlbFrame& f : frames) {
        EXPECT_EQ(f.data, this->buffer_.data());
        EXPECT_EQ(f.info.flag & 3u, 0u);  // nothing decoded from this trailer
      }
      for (const camsim::Op& op : this->cam->trace().Since(mark, camsim::OpKind::kFrame))
        EXPECT_EQ(op.length, size_t(c.width) * (c.height + kRowsAfter) * (deep ? 2 : 1) + 4);
      after(d, deep, mark);
      EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
      Replug();
    }
  }

  // At index 0, speed 0: the line length of the USB, 1000 us as 27 lines at 1980 ticks
  // (5 at 11880) below the base 3506 + 101, and gain 100 % as code 160 at 8 bits and
  // 288 deep.
  void ExpectExposureAndGainAtSpeed0(Driver& d, bool usb3) {
    ASSERT_EQ(d.StartCamera(0), S_OK);
    ASSERT_EQ(d.SetSpeed(0, true), S_OK);
    EXPECT_EQ(this->Reg(0x8000), usb3 ? 1980u : 11880u);
    size_t mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
    EXPECT_EQ(SensorWrites(mark), (WriteList{{0x56, 0}, {0x57, usb3 ? 3580u : 3602u}}));
    EXPECT_EQ(this->Writes(mark), (WriteList{{0x4000, 0}, {0x5000, 3607}}));
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
    EXPECT_EQ(SensorWrites(mark), (WriteList{{0x52, 160}, {0x54, 0x100}}));
    d.m_pixel_format = kDeep;
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
    EXPECT_EQ(SensorWrites(mark), (WriteList{{0x52, 288}, {0x54, 0x100}}));
  }

  // At index 0 with 8 bits: a small rectangle grows to 240 x 240 on the grid, its
  // window words and sensor rows, and frames of its size with the 20 rows.
  void ExpectRegionStreamedAtItsSize(Driver& d) {
    StreamOf(240, 240, false);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const RoiRect r = d.AlignRoi({10, 11, 30, 31});
    EXPECT_EQ(r, (RoiRect{0, 10, 240, 250}));
    const size_t mark = this->cam->trace().Mark();
    d.WriteRoiRegisters(r);
    EXPECT_EQ(this->Reg(0xA200), 30u);  // 8-pixel units
    EXPECT_EQ(this->Reg(0xA400), 260u);
    EXPECT_EQ(this->Reg(0xA600), 10u);
    EXPECT_EQ(this->Reg(0xA800), 0x1Au);
    EXPECT_EQ(this->Sensor(0x2DC, mark), 44u);
    EXPECT_EQ(this->Sensor(0x2DD, mark), 299u);
    this->buffer_.assign(size_t(240) * (240 + kRowsAfter) + 4, 0);
    for (int i = 0; i < 2; ++i) {
      PlbFrame f;
      f.data = this->buffer_.data();
      f.use_effective = 1;
      f.effective = r;
      EXPECT_EQ(d.ReadFrame(f, 4640, 3506, nullptr), 1);
    }
    for (const camsim::Op& op : this->cam->trace().Since(mark, camsim::OpKind::kFrame))
      EXPECT_EQ(op.length, size_t(240) * (240 + kRowsAfter) + 4);
    // At full depth there is no region.
    d.m_pixel_format = kDeep;
    EXPECT_EQ(d.AlignRoi({10, 11, 30, 31}), (RoiRect{0, 0, 4640, 3506}));
    d.m_pixel_format = 0;
  }

  // The first trailer byte of a long-exposure frame moves its start by (K - footer)
  // rows up to footer 17 (K 20 deep, 18 with 8 bits); a larger footer moves nothing,
  // and the sensor is re-armed either way.
  void ExpectLongFrameFooters(const std::function<Driver&()>& open) {
    const WriteList kReArm = {{0x06, 0x73FF}, {0x11, 0x3C42}, {0x1C, 0}, {0x00, 0}};
    struct Case {
      uint8_t format;
      uint8_t footer;
      uint32_t rows;
    };
    for (const Case& c : {Case{kDeep, 0, 20}, Case{0, 0, 18}, Case{0, 17, 1}, Case{kDeep, 18, 0},
                          Case{0, 0xFF, 0}}) {
      SCOPED_TRACE(::testing::Message() << "format " << int(c.format) << " footer " << int(c.footer));
      Driver& d = open();
      const bool deep = c.format == kDeep;
      StreamOf(4640, 3506, deep, {c.footer});
      d.m_pixel_format = c.format;
      d.m_trigger_mode = 1;
      ASSERT_EQ(d.StartCamera(0), S_OK);
      ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
      ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
      const size_t mark = this->cam->trace().Mark();
      const uint32_t bytes = deep ? 2 : 1;
      const std::vector<PlbFrame> frames = Frames(d, 1, 4640, 3506, bytes);
      EXPECT_EQ(frames[0].data, this->buffer_.data() + size_t(c.rows) * 4640 * bytes);
      EXPECT_EQ(this->Writes(mark), (WriteList{{0x0A00, 0}}));
      EXPECT_EQ(SensorWrites(mark), kReArm);
      Replug();
    }
  }

 private:
  std::vector<camsim::Responder> answers_;
  camsim::Profile profile_{};
};

}  // namespace ostrel::models::cooled_a::testing
