// The driver checks the cameras on camera 1359's design (the 0x541A I/O-line boards with
// the strobe slots kept) pass alike, as a fixture layer over the uncooled fixture:
// - software trigger with a count of 3 (the count, then the pulse), the strobe delay and
//   duration in trigger mode as the times themselves at 50 ticks a microsecond, repeated
//   by the next exposure, the sequencer's step and gain code + 1;
// - video mode again, stop (standby only), no unknown request, and a wrong chip id that
//   fails the open with the time-out and writes nothing;
// - the still switch from the full readout to a reduced one and back while streaming:
//   the sensor in standby around the readout mode and its window, the exposure carried
//   by the binning factor, the sensor running again (0x0000, then 0x1000), the flush,
//   frames of the still's size stamped at the divisor of 100 (33 ms apart).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/common/uncooled_sim_test.h"
#include "models/common/model_1359.h"

namespace ostrel::models::uncooled_d::testing {

struct Size541a {
  uint32_t width, height;
};

template <class Driver>
class IoLine541aSimTest : public uncooled_a::testing::UncooledSimTest<Driver, Row1359> {
 protected:
  using Values = std::vector<uint32_t>;

  // From video mode: trigger mode 1 with a count of 3, strobe 100 / 200 us, an exposure,
  // the sequencer on with step 2 at 200 % and off again.
  void ExpectTriggerStrobeAndSequencer(Driver& d) {
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    size_t mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC03), Values{3});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
    ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
    ASSERT_EQ(d.SetStrobeDuration(200), S_OK);
    EXPECT_EQ(this->Reg(0xEC1C) << 16 | this->Reg(0xEC1D), 5000u);
    EXPECT_EQ(this->Reg(0xEC20) << 16 | this->Reg(0xEC21), 10000u);
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC1D), Values{5000});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC21), Values{10000});
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SetSequencerMode(1), S_OK);
    ASSERT_EQ(d.SetSequencerGain(2, 200), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC52), Values{2});
    EXPECT_EQ(this->Reg(0xEC43), 61u);
    ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  }

  // Video mode again, stop, unplug; then the wrong chip id on `record`.
  void ExpectVideoStopAndAWrongChipId(Driver& d, size_t record, const char* model, const Row1359& row) {
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    EXPECT_EQ(this->Reg(0xEC00), 0u);
    const size_t mark = this->cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(this->Writes(mark), (group2::testing::WriteList{{0x1002, 0x0001}}));
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    this->Unplug();
    EXPECT_EQ(this->OpenWithChipId(record, model, row, 0x174A, 0xFF00), HRESULT(0x8007001F));
    EXPECT_TRUE(this->Writes(0).empty());
  }

  // Binning on the started camera `d`, still at `still` (index 1) and back to `full`.
  void ExpectTheStillSwitch(Driver& d, Size541a full, Size541a still, uint32_t factor) {
    d.m_skip = 0;  // binning: the 2 x 2 readout collects four times the light
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
    const uint32_t t = d.PlbGetExpoTime();
    ASSERT_GE(t, 16u);
    size_t mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
    const Values sensor = this->ValuesOf(mark, 0x1002);
    ASSERT_GE(sensor.size(), 3u);
    EXPECT_EQ(sensor.front(), 0x0001u);
    EXPECT_EQ(Values(sensor.end() - 2, sensor.end()), (Values{0x0000, 0x1000}));
    EXPECT_EQ(this->Reg(0x0800), still.width / 4);
    EXPECT_EQ(this->Reg(0x0900), still.height);
    EXPECT_EQ(this->Reg(0xEC05) << 16 | this->Reg(0xEC06), (t / factor - 3) * 50);
    EXPECT_FALSE(this->ValuesOf(mark, 0xB200).empty());  // the flush
    this->ExpectTwoStampedFrames(d, still.width, still.height, 0);
    ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
    EXPECT_EQ(this->Reg(0x0800), full.width / 4);
    EXPECT_EQ(this->Reg(0x0900), full.height);
    EXPECT_EQ(this->Reg(0xEC05) << 16 | this->Reg(0xEC06), (t - 3) * 50);
    EXPECT_EQ(this->ReadFrames(d, 1, full.width, full.height, 1, this->buffer_, 68).size(), 1u);
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
};

}  // namespace ostrel::models::uncooled_d::testing
