// Fixture of the driver tests of the classes on the third board of the 4640 x 3506
// sensor (the cooled CTecA7Rev3 and the uncooled camera on the same bodies), over the
// first board's fixture: cameras that give answers of the test's own (footers,
// versions) before their profile's, frames read with their trailer and the rows the
// camera sends after the picture, the frame time the camera holds, the sensor lists of
// the single frame and of the end of a long frame, and the older firmware's short
// trailer that every such class reads alike.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camsim/profile.h"
#include "models/common/a7_first_sim_test.h"

namespace ostrel::models::cooled_a::testing {

// The single-frame list and the list after a long-exposure frame, as the sensor gets them.
inline const group2::testing::WriteList kA7SingleFrameSensor = {
    {0x0A, 1},      {0x1C, 8}, {0x00, 0x53},   {0x0A, 0},      {0x0A, 0},      {0x0A, 0},      {0x05, 0x1000},
    {0x5F, 7},      {0x61, 0x0877}, {0x1C, 8}, {0x11, 0x3C43}, {0x06, 0x7400}, {0x00, 0x0173}, {0x00, 0x0173}};
inline const group2::testing::WriteList kA7LongEndSensor = {{0x06, 0x73FF}, {0x11, 0x3C42}, {0x1C, 0}, {0x00, 0}};

template <class Driver, class Row>
class A7Rev3SimTest : public A7FirstSimTest<Driver, Row> {
 protected:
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
  // `n` frames of a w x h window (x `bytes`), each read carrying the rows after it and
  // the trailer; with `window` the request names that region of the whole frame.
  std::vector<PlbFrame> TrailerFrames(Driver& d, size_t n, uint32_t w, uint32_t h, uint32_t bytes,
                                      uint32_t trailer = 68, const RoiRect* window = nullptr) {
    this->buffer_.assign(size_t(w) * (h + this->kRowsAfter) * bytes + trailer, 0);
    std::vector<PlbFrame> frames(n);
    for (PlbFrame& f : frames) {
      f.data = this->buffer_.data();
      f.pixel_format = d.m_pixel_format;
      if (window != nullptr) f.use_effective = 1, f.effective = *window;
      EXPECT_EQ(d.ReadFrame(f, window != nullptr ? 4640 : w, window != nullptr ? 3506 : h, nullptr), 1);
    }
    return frames;
  }
  // The frame time the camera holds: frame length x line length at 54 MHz.
  double FramePeriodUs() const {
    return double(this->Reg(0x4000) << 16 | this->Reg(0x4100)) * this->Reg(0x4200) / 54.0;
  }
  // Firmware below 0x0300 (the camera sends 20 bytes after each frame): no reload, the
  // short trailer read and nothing decoded from it.
  void ExpectOlderFirmwareSendsTheShortTrailer(size_t record, const char* model, const Row& row) {
    Driver& d = this->OpenWithVersion(record, model, row, 0x02FF);
    camsim::FrameStream::Settings settings;
    settings.pattern_period = 1;  // sizes, trailers and timing are checked, not pixels
    settings.frame = *this->cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    settings.frame.trailer = camsim::TrailerLayout{.length = 20};  // what such firmware sends
    this->stream_ = std::make_unique<camsim::FrameStream>(*this->cam, settings);
    EXPECT_EQ(d.GetCaps() & 0x1u, 0u);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const std::vector<PlbFrame> frames = TrailerFrames(d, 2, 4640, 3506, 1, 20);
    EXPECT_EQ(frames[0].trailer_length, 20u);
    EXPECT_EQ(frames[1].info.flag & 3u, 0u);
    EXPECT_EQ(frames[1].info.seq, 0u);
  }

 private:
  std::vector<camsim::Responder> answers_;
  camsim::Profile profile_{};
};

}  // namespace ostrel::models::cooled_a::testing
