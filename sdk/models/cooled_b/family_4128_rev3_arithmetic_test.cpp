// The third revision's arithmetic against the camera's numbers, both firmware
// generations: line length by bandwidth, the frame-rate bounds, exposure with the
// precise frame rate, the camera's or the sensor's frame length, and the long form.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "models/cooled_b/family_4128_rev3.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;

// A line length is base * 100 / percent, so less bandwidth means longer lines. The bases and the
// scaling are checked apart: the second table passes its base in directly, so a changed base value
// leaves those cases standing.
TEST(Sensor4128Rev3Arithmetic, LineLengthByBandwidth) {
  struct Base {
    bool fresh;
    uint8_t mode;
    bool deep, usb3;
    uint32_t base;
  };
  for (const Base& c : {Base{false, 0, false, true, 1320}, Base{false, 1, true, false, 20000},  // doubled once more
                        Base{true, 2, true, true, 480}, Base{true, 3, true, false, 6960},
                        Base{true, 5, false, true, 174}, Base{false, 2, false, false, 2700}}) {
    EXPECT_EQ(LineLengthBase4128Rev3(c.fresh, c.mode, c.deep, c.usb3), c.base)
        << c.fresh << " " << int(c.mode) << " " << c.deep << " " << c.usb3;
  }
  // Worked limits: 44000 / 7 gives 6285 and moves up to 6286; 20000 at 2 % would be 1000000 and
  // stops at 0xFFFE, the largest even 16-bit value; a base of 0 still answers 2, never a zero
  // line.
  for (const auto& [base, percent, line] :
       {std::tuple<uint32_t, uint8_t, uint32_t>{440, 100, 440}, {440, 2, 22000}, {440, 1, 22000},  // 1 counts as 2
        {440, 0, 22000},                                                                       // never a division by 0
        {440, 7, 6286},                                                                        // 6285 made even
        {20000, 2, 0xFFFE}, {0, 100, 2}}) {
    EXPECT_EQ(LineLength4128Rev3(base, percent), line) << base << " " << int(percent);
  }
  // Modes 0 and 1 follow the window: 2808 / 2 + 100 = 1504. Mode 2 ignores it, as 1080 lines would
  // otherwise give 640.
  EXPECT_EQ(FrameLengthBase4128Rev3(0, 2808), 1504u);
  EXPECT_EQ(FrameLengthBase4128Rev3(1, 1000), 600u);
  EXPECT_EQ(FrameLengthBase4128Rev3(2, 1080), 1200u);
}

TEST(Sensor4128Rev3Arithmetic, FrameRateBounds) {
  struct Case {
    Timing4128Rev3 t;
    uint32_t max, min;
  };
  // The maximum divides by the current line length, 200000000 / (440 * 1504) = 302; the minimum
  // goes by the base at 2 %, 200000000 / (22000 * 1504) = 6.04, answered as 7. Hence the third
  // case loses its maximum alone. The older clock and line length are both three times larger, so
  // its bounds agree.
  for (const Case& c : {Case{{.new_generation = true, .line_length = 440, .line_length_base = 440, .frame_length_base = 1504}, 302, 7},
                        Case{{.new_generation = false, .line_length = 1320, .line_length_base = 1320, .frame_length_base = 1504}, 302, 7},
                        Case{{.new_generation = true, .line_length = 0, .line_length_base = 440, .frame_length_base = 1504}, 0, 7},
                        Case{{.new_generation = true, .line_length = 440, .line_length_base = 0, .frame_length_base = 0}, 0, 0}}) {
    EXPECT_EQ(PreciseMax4128Rev3(c.t), c.max) << c.t.line_length;
    EXPECT_EQ(PreciseMin4128Rev3(c.t), c.min) << c.t.line_length_base;
  }
}

TEST(Sensor4128Rev3Arithmetic, ExposureOfBothGenerations) {
  struct Case {
    uint32_t time_us;
    Timing4128Rev3 t;
    uint32_t lines, frame, shutter, multiplier;
  };
  // Both timings have a 22 microsecond line, 440 / 20 and 1320 / 60, so equal exposures must give
  // equal line counts in either generation: 10000 / 22 rounds to 455.
  const Timing4128Rev3 fresh{.new_generation = true, .line_length = 440, .line_length_base = 440, .frame_length_base = 1504};
  const Timing4128Rev3 old{.new_generation = false, .line_length = 1320, .line_length_base = 1320, .frame_length_base = 1504};
  Timing4128Rev3 fresh_10fps = fresh, old_10fps = old, fresh_no_line = fresh;
  fresh_10fps.precise = 100, old_10fps.precise = 100, fresh_no_line.line_length = 0;
  // A frame rate is set here on purpose: with no line length to divide by, it must be ignored and
  // the base frame kept.
  fresh_no_line.precise = 100;
  // The shutter is the frame less the exposed lines: 1504 - 455 = 1049. At 10 frames a second the
  // frame is 200000000 / (440 * 100) = 4545. An exposure that outgrows the frame stretches it to
  // lines + 8, so the shutter stays at 8.
  const Case cases[] = {
      {10000, fresh, 455, 1504, 1049, 0},
      {10000, fresh_10fps, 455, 4545, 4090, 0},  // the frame rate keeps the frame long
      {1000000, fresh, 45455, 45463, 8, 0},      // longer than the frame
      {10000, fresh_no_line, 1, 1504, 1503, 0},  // no line length: one line, the base frame
      {10000, old, 455, 1504, 1049, 0},
      {10000, old_10fps, 455, 4545, 4090, 0},
      {2000000, old, 90909, 90, 8, 0x03E7},      // above 0xFFFF lines: thousands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.time_us << (c.t.new_generation ? " new" : " old") << " L "
                                      << c.t.line_length << " P " << c.t.precise);
    const Exposure4128Rev3 x = ExposureOf4128Rev3(c.time_us, c.t);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.multiplier, c.multiplier);
    EXPECT_EQ(x.camera_frame, c.t.new_generation);
    if (c.t.new_generation) {
      // The frame length is absent from the sensor's list in this generation; camera_frame tells
      // the caller to send it to the camera instead.
      EXPECT_EQ(RowsOf(x.sensor, kTargetSensor20),
                (Rows{{0x302B, 1}, {0x302C, c.shutter & 0xFF}, {0x302D, c.shutter >> 8}, {0x300E, 0}, {0x300F, 0},
                      {0x302B, 0}}));
    } else {
      // The frame goes out low byte first as 20 bits: 4545 (0x11C1) becomes 0xC1, 0x11, 0. The
      // writes to 0x302B must stay outermost, 1 before the values and 0 after them.
      EXPECT_EQ(RowsOf(x.sensor, kTargetSensor20),
                (Rows{{0x302B, 1},
                      {0x302C, c.shutter & 0xFF},
                      {0x302D, c.shutter >> 8},
                      {0x300E, c.multiplier & 0xFF},
                      {0x300F, c.multiplier >> 8},
                      {0x30A9, c.frame & 0xFF},
                      {0x30AA, (c.frame >> 8) & 0xFF},
                      {0x30AB, (c.frame >> 16) & 0x0F},
                      {0x302B, 0}}));
    }
  }
  EXPECT_EQ(SettleMs4128Rev3(0, true, true), 300u);
  EXPECT_EQ(SettleMs4128Rev3(1, true, false), 1800u);
  EXPECT_EQ(SettleMs4128Rev3(2, true, false), 700u);
  EXPECT_EQ(SettleMs4128Rev3(3, true, false), 300u);
}

TEST(Sensor4128Rev3Arithmetic, WindowInFourPixelUnits) {
  // Only the width is in units of four pixels, 4096 / 4 = 1024; the height stays in lines.
  const Window4128 mode1 = WindowOf4128(kTB25, 1, 4096, 2160, 0, 0);
  EXPECT_EQ((Rows{{mode1.output[0], mode1.output[1]}, {mode1.output[2], mode1.output[3]}}), (Rows{{1024, 2160}, {4, 6}}));
  const Window4128 binned = WindowOf4128(kTB25, 2, 2048, 1080, 16, 4);
  EXPECT_EQ((Rows{{binned.output[0], binned.output[1]}, {binned.output[2], binned.output[3]}}),
            (Rows{{512, 1080}, {8, 14}}));
  EXPECT_EQ(binned.pack_width, 2048u);  // single lines in every mode
  EXPECT_EQ(binned.pack_height, 1080u);
  EXPECT_FALSE(WindowOf4128(kTB25, 4, 1360, 720, 0, 0).has_output);
}

}  // namespace
}  // namespace ostrel::models::cooled_b
