// The 2992 x 3000 arithmetic of the later board without the I/O block: exposure into the
// shutter start line, frame length and the frame less 300 ms (wrapped for short frames,
// with line length 0), and the window pairs by readout with the sensor's column crop.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/cooled_b/family_2992.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
using ostrel::testing::SensorRow;

TEST(Sensor2992NoIoArithmetic, ExposureToShutterFrameLengthAndTheLongCount) {
  struct Case {
    uint32_t t, line, height;
    uint8_t index;
    uint32_t frame, shutter;
    uint64_t long_count;
  };
  for (const Case& c : {Case{10000, 1180, 3000, 0, 3048, 1219, 0xFFFFFFFFFEED4A60ull},  // shorter than 300 ms: wraps
                        Case{6000000, 1180, 3000, 0, 366105, 3, 0x1876443Cull},        // the frame follows the exposure
                        Case{100000, 370, 998, 2, 19462, 3, 0xFFFFFFFFFF2449ACull},
                        Case{10000, 0, 3000, 0, 3048, 1523, 0xFFFFFFFFFEB66900ull}}) {  // line length 0: one line
    SCOPED_TRACE(::testing::Message() << c.t << " us at " << c.line);
    const Exposure2992NoIo x = ExposureOf2992NoIo(c.t, c.line, c.height, c.index, false);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.long_count, c.long_count);
    EXPECT_EQ(RowsOf(x.list, kTargetFpga),
              (Rows{SensorRow(0x0016, c.shutter & 0xFF), SensorRow(0x0017, (c.shutter >> 8) & 0x7F),
                    {0x4000, c.frame >> 16}, {0x5000, c.frame & 0xFFFF},
                    {0x4400, uint16_t(c.long_count >> 32)}, {0x4500, uint16_t(c.long_count >> 16)},
                    {0x4600, uint16_t(c.long_count)}}));
  }
}

TEST(Sensor2992NoIoArithmetic, WindowPairsByReadout) {
  // The full readout crops in the sensor: the largest offset of a 96-pixel window.
  EXPECT_EQ(RowsOf(WindowList2992NoIo(96, 24, 2896, 12, 0, false), kTargetFpga),
            (Rows{SensorRow(0x0005, 0x01), SensorRow(0x00A5, 0x01), SensorRow(0x0187, 0x04), SensorRow(0x00A6, 181),
                  SensorRow(0x00A7, 0), SensorRow(0x018C, 136), SensorRow(0x018D, 0), SensorRow(0x0006, 27),
                  SensorRow(0x0007, 0), SensorRow(0x0008, 35), SensorRow(0x0009, 0), {0xA200, 24}, {0xA400, 24},
                  {0xA600, 3}, {0xA800, 19}}));
  EXPECT_EQ(RowsOf(WindowList2992NoIo(2992, 3000, 0, 0, 0, true)).back(), (std::pair<uint16_t, uint16_t>{0xA800, 17}));
  EXPECT_EQ(RowsOf(WindowList2992NoIo(2992, 3000, 4095, 0, 0, false))[4], SensorRow(0x00A7, 0));
  EXPECT_EQ(RowsOf(WindowList2992NoIo(2992, 3000, 4096, 0, 0, false))[4], SensorRow(0x00A7, 1));
  // Binned: the camera offsets the columns, the sensor the rows.
  EXPECT_EQ(RowsOf(WindowList2992NoIo(1488, 1500, 100, 300, 1, false)),
            (Rows{SensorRow(0x0005, 0x01), SensorRow(0x00A5, 0x00), SensorRow(0x0187, 0x00), SensorRow(0x0006, 0x67),
                  SensorRow(0x0007, 0x02), SensorRow(0x0008, 0xE7), SensorRow(0x0009, 0x05), {0xA200, 372},
                  {0xA400, 1500}, {0xA600, 26}, {0xA800, 11}}));
  const Rows bin3 = RowsOf(WindowList2992NoIo(960, 900, 100, 10, 2, false));
  ASSERT_EQ(bin3.size(), 11u);
  EXPECT_EQ(bin3[3], SensorRow(0x0006, 45));
  EXPECT_EQ(bin3[5], SensorRow(0x0008, (900 + 25) & 0xFF));
  EXPECT_EQ(bin3[10], (std::pair<uint16_t, uint16_t>{0xA800, 13}));
}

}  // namespace
}  // namespace ostrel::models::cooled_b
