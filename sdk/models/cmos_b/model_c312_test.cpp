// Cameras C312, 3314 and F312 on their simulated camera: the start's set-up around the
// readout mode and the forced speed, the exposure's frame length and shutter start, gain,
// the still switch's level-0 line length and rescaled exposure, frames and stop. Sensor
// register a shows as camera register 0x1000 + a, the readout mode as 0x2000.
#include "models/cmos_b/model_c312.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using WritesC312 = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr size_t kRecordC312 = 1100;

WritesC312 WritesSinceC312(camsim::SimCamera& cam, size_t mark) {
  WritesC312 out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    out.emplace_back(op.address, op.value);
  }
  return out;
}
bool ContainsC312(const WritesC312& all, const WritesC312& part) {
  return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

class ModelC312SimTest : public ostrel::testing::DriverSimTest<CModelC312, RowC312> {
 protected:
  CModelC312& OpenC312() { return Open(kRecordC312, "SIM-MC312", RowCModelC312()); }
};

TEST_F(ModelC312SimTest, StartSetsUpAroundTheReadoutModeAndTheForcedSpeed) {
  CModelC312& d = OpenC312();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const WritesC312 w = WritesSinceC312(*cam, mark);
  ASSERT_GE(w.size(), 10u);
  EXPECT_EQ(WritesC312(w.begin(), w.begin() + 8),
            (WritesC312{{0x102D, 0}, {0x1001, 0}, {0x1003, 0}, {0x1025, 0x42}, {0x2000, 0}, {0x1002, 0},
                        {0x1004, 0x09}, {0x1007, SpeedLineC312(KindC312::kC312, d.m_speed) & 0xFF}}));
  EXPECT_EQ(WritesC312(w.end() - 6, w.end()),
            (WritesC312{{0x1026, 0}, {0x1028, 0}, {0x1029, 0xC1}, {0x101F, 0}, {0x1000, 0x44}, {0x102D, 0}}));
}

TEST_F(ModelC312SimTest, ExposureGainStillAndStop) {
  CModelC312& d = OpenC312();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const ExposureC312 e = ExposureOfC312(KindC312::kC312, d.usb3(), 0, 10000, 3732);
  EXPECT_EQ(WritesSinceC312(*cam, mark),
            (WritesC312{{0x1009, e.frame & 0xFF}, {0x100A, e.frame >> 8}, {0x100B, 0}, {0x100C, e.start & 0xFF},
                        {0x100D, e.start >> 8}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(WritesSinceC312(*cam, mark), (WritesC312{{0x1005, 0x2B}, {0x1006, 0x01}, {0x1061, 0}}));
  // A still from index 0 to 1: the level-0 line length, the exposure divided by 4.
  ASSERT_EQ(d.SetSpeed(1, false), S_OK);
  const uint32_t wanted = d.PlbGetExpoTime();
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  const ExposureC312 still = ExposureOfC312(KindC312::kC312, d.usb3(), 1, wanted / 4, 3732);
  EXPECT_EQ(WritesSinceC312(*cam, mark),
            (WritesC312{{0x1007, 0x94}, {0x1008, 0x0E}, {0x1009, still.frame & 0xFF}, {0x100A, (still.frame >> 8) & 0xFF},
                        {0x100B, still.frame >> 16}, {0x100C, still.start & 0xFF}, {0x100D, still.start >> 8},
                        {0x2000, 1}, {0x1002, 0x12}, {0x1004, 0x09}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_TRUE(ContainsC312(WritesSinceC312(*cam, mark), {{0x1007, 0xAA}, {0x1008, 0x0B}})) << "level 1 again";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(WritesSinceC312(*cam, mark), (WritesC312{{0x100D, 1}}));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_F(ModelC312SimTest, FramesOfWidthTimesHeight) {
  CModelC312& d = OpenC312();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  camsim::FrameStream stream(*cam);
  stream.Start();
  ASSERT_EQ(stream.FrameBytes(), size_t(2048) * 1536);
  std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
  for (int i = 0; i < 2; ++i) {
    PlbFrame f;
    f.data = buffer.data();
    ASSERT_EQ(d.ReadFrame(f, 2048, 1536, nullptr), 1);
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_b
