// Fixture of the FPGA-timed 1920 x 1200 cameras' driver tests taken over their records
// (12A7, 12A5, 1335): a record names its catalogue entry, simulated camera, row and link;
// the fixture opens it (at a given FPGA version too), reads the frame length and shutter
// back and checks the stamped frames and the stop these cameras share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "models/common/fpga_timed_1920_sim_test.h"

namespace ostrel::models::uncooled_d::testing {

template <class Row>
struct Record1920 {
  const char* name;
  size_t record;
  const char* model;
  const Row* row;
  bool usb3;
};
template <class Row>
void PrintTo(const Record1920<Row>& r, std::ostream* out) {
  *out << r.name;
}

template <class Driver, class Row>
class FpgaTimed1920RecordTest : public FpgaTimed1920SimTest<Driver, Row>,
                                public ::testing::WithParamInterface<Record1920<Row>> {
 protected:
  using Values = uncooled_a::testing::Values;
  using FpgaTimed1920SimTest<Driver, Row>::cam;

  Driver& OpenRecord() { return this->Open(this->GetParam().record, this->GetParam().model, *this->GetParam().row); }
  // Opened with the FPGA answering `version`, the open's second part run.
  Driver& OpenAt(uint16_t version) {
    Driver& d = this->OpenWithVersion(this->GetParam().record, this->GetParam().model, *this->GetParam().row, version);
    d.m_status = S_OK;
    d.PlbFirstOpen2();
    return d;
  }
  uint32_t FrameLength() const { return this->Reg(0x4000) << 16 | this->Reg(0x5000); }
  uint32_t Shutter() const { return this->Sensor(0x029A) | (this->Sensor(0x029B) & 0x0F) << 8; }
  // `n` full frames with consecutive counters stamped 33 ms apart, then the stop: the
  // sensor in standby, no unknown request, unplugged.
  void ExpectStampedFramesAndTheStop(Driver& d, size_t n, bool deep) {
    const std::vector<PlbFrame> frames = this->ReadFrames(d, n, 1920, 1200, deep ? 2 : 1, this->buffer_, 68);
    ASSERT_EQ(frames.size(), n);
    for (size_t i = 1; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_EQ(frames[i].info.timestamp - frames[i - 1].info.timestamp, 33000u);  // the trailer clock's microseconds
    }
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(this->SensorValues(mark, 0x0200), Values{1});
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    this->Unplug();
  }
};

}  // namespace ostrel::models::uncooled_d::testing
