// The second-board 4640 x 3506 bodies on a simulated camera, with the cooled first-board
// class of the same board as the caller: the exposure law's writes over modes, depths,
// line lengths (0 among them) and the frame-stretch boundary, and the long-exposure
// trigger's whole sequence across registers, sensor and host waits, ended by the first
// refused write.
#include "models/common/exposure_4640.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "models/common/sensor_window_sim_test.h"
#include "models/frame/golden_trace.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using camsim::Space;
using group2::testing::WriteList;

constexpr uint8_t kDeepFormat = 2;

class Exposure4640Test : public cooled_a::testing::SensorWindowSimTest<cooled_a::CTecA7, cooled_a::A7FirstRow> {
 protected:
  // The USB 3 record, started at `index` with `format`.
  cooled_a::CTecA7& Started(uint8_t index, uint8_t format, uint8_t trigger_mode = 0) {
    cooled_a::CTecA7& d = Open(189, "SIM-M106D", cooled_a::kCTecA7Mono);
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger_mode;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    return d;
  }
  // How many control requests since `mark` came before the one that carried the write
  // rendered as `line` (its first or last time), and how many writes before it: where
  // to refuse it.
  std::pair<uint32_t, uint32_t> RequestsBefore(size_t mark, const std::string& line, bool last = false) const {
    uint32_t requests = 0, writes = 0;
    std::optional<std::pair<uint32_t, uint32_t>> found;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (op.kind == OpKind::kVendorRequest) ++requests;
      if (op.kind != OpKind::kRegisterWrite) continue;
      if (ostrel::testing::GoldenOpLine(op) == line && (last || !found)) found = {requests - 1, writes};
      ++writes;
    }
    EXPECT_TRUE(found.has_value()) << "no " << line;
    return found.value_or(std::pair<uint32_t, uint32_t>{0, 0});
  }
  // The writes of both spaces and the host's waits since `mark`, one line each.
  std::string Ran(size_t mark, uint64_t since_ns) const {
    std::string out;
    uint64_t last = since_ns;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
      const uint64_t gap_ms = (op.time_ns - last) / 1000000;
      if (gap_ms != 0) out += "+" + std::to_string(gap_ms) + " ms\n";
      last = op.time_ns;
      out += ostrel::testing::GoldenOpLine(op) + "\n";
    }
    return out;
  }
};

TEST_F(Exposure4640Test, ExposureLawWritesShutterAndFrameLength) {
  struct Case {
    uint8_t index, format;
    int32_t line;
    uint16_t height;
    uint32_t t;
    uint32_t shutter, frame;
  };
  const Case cases[] = {
      {0, 0, 1980, 3506, 1000, 3580, 3607},    // 27 lines under the window + 101
      {0, 0, 1980, 100, 1000, 174, 201},       // the base follows the window
      {0, kDeepFormat, 4800, 100, 1000, 3699, 3710},  // deep: 3710 whatever the window
      {1, 0, 3360, 1750, 1000, 2035, 2051},
      {2, 0, 960, 1160, 1000, 1484, 1540},
      {2, 0, 960, 1160, 27425, 11, 1540},      // 1529 lines: still inside the frame
      {2, 0, 960, 1160, 27426, 10, 1540},      // 1530 lines: the frame stretches
      {2, 0, 960, 1160, 10000000, 10, 557708}, // both halves of the frame length
      {2, 0, 0, 1160, 1000, 1539, 1540},       // line length 0: one line, no division
      {2, 0, 960, 1160, 0, 1539, 1540},        // at least one line
      {2, 0, 1, 1160, 0xFFFFFFFF, 1539, 1540}, // a count beyond 32 bits counts as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format) << " L "
                                      << c.line << " t " << c.t);
    cooled_a::CTecA7& d = Started(c.index, c.format);
    d.state().line_length.store(c.line);
    d.state().height.store(c.height);
    cooled_a::A7Caller caller = d.caller();
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(SetExpoTimeByLines3(caller, c.t), S_OK);
    EXPECT_EQ(Writes(mark, Space::kSensor), (WriteList{{0x56, 0}, {0x57, c.shutter}}));
    EXPECT_EQ(Writes(mark), (WriteList{{0x4000, c.frame >> 16}, {0x5000, c.frame & 0xFFFF}}));
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(Exposure4640Test, ARefusedLowWordIsTheExposureAnswer) {
  cooled_a::CTecA7& d = Started(0, 0);
  cooled_a::A7Caller caller = d.caller();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(SetExpoTimeByLines3(caller, 1000), S_OK);
  const auto [pass, writes] = RequestsBefore(mark, "W reg 0x5000 0x0E17");
  EXPECT_EQ(writes, 3u);
  camsim::Faults faults;
  faults.stall_after = pass;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(SetExpoTimeByLines3(caller, 1000)));
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 3u);
}

TEST_F(Exposure4640Test, LongTriggerSendsTheWholeSequence) {
  struct Case {
    uint8_t index, format;
    uint16_t long_line;
  };
  for (const Case& c : {Case{0, 0, 660}, Case{0, kDeepFormat, 1320}, Case{1, 0, 600}, Case{1, kDeepFormat, 720},
                        Case{2, kDeepFormat, 600}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    cooled_a::CTecA7& d = Started(c.index, c.format, 1);
    ASSERT_EQ(d.SetSpeed(0, true), S_OK);  // a line length apart from the long one
    ASSERT_EQ(d.SetExpoTime(6000000), S_OK);  // the pipeline's exposure is the long one
    const int32_t line = d.state().line_length.load();
    const uint16_t height = d.state().height.load();
    cooled_a::A7Caller caller = d.caller();
    // The exposure's own rows at 1000 us and at 6 s, on the speed's line length.
    auto exposure = [&](uint32_t t) {
      const cooled_a::A7Exposure e = cooled_a::A7FirstExposureOf(t, line, {c.index, c.format == kDeepFormat}, height);
      char rows[160];
      std::snprintf(rows, sizeof rows,
                    "W sensor 0x0056 0x0000\nW sensor 0x0057 0x%04X\nW reg 0x4000 0x%04X\nW reg 0x5000 0x%04X\n",
                    e.shutter & 0x1FFF, e.frame >> 16, e.frame & 0xFFFF);
      return std::string(rows);
    };
    char speed[40];
    std::snprintf(speed, sizeof speed, "W reg 0x8000 0x%04X\n", uint16_t(line));
    char long_line[40];
    std::snprintf(long_line, sizeof long_line, "W reg 0x8000 0x%04X\n", c.long_line);
    const std::string want = exposure(1000) + long_line +
                             "W reg 0xB600 0x0000\nW reg 0xE600 0x0000\nW sensor 0x000A 0x0001\n"
                             "W reg 0x0A00 0x0000\nW reg 0x0A00 0x0001\n+150 ms\n" +
                             // The forced speed re-applies the pipeline's exposure.
                             exposure(6000000) + speed + exposure(6000000) +
                             "W reg 0x0A00 0x0000\nW reg 0xE600 0x0001\nW reg 0xB600 0x0001\n"
                             "W sensor 0x01DC 0x0020\nW sensor 0x01DD 0x0DE4\nW sensor 0x01CC 0x0000\n"
                             "W sensor 0x000A 0x0001\n"
                             "W reg 0x0A00 0x0000\nW sensor 0x0060 0x0011\nW reg 0x0A00 0x0003\n"
                             "+1 ms\nW sensor 0x0006 0x73FF\n+1 ms\nW sensor 0x0011 0x3C42\n+1 ms\nW sensor 0x001C 0x0000\n"
                             "+1 ms\nW sensor 0x0000 0x0000\n+1 ms\nW sensor 0xD600 0x0010\n+1 ms\n"
                             "W sensor 0x0005 0x1000\n";
    const size_t mark = cam->trace().Mark();
    const uint64_t start = win::SteadyNs();
    EXPECT_EQ(LongTriggerRev2(caller, 3, 6000000), S_OK);
    EXPECT_EQ(Ran(mark, start), want);
    // The long line length went to the camera only.
    EXPECT_NE(line, c.long_line);
    EXPECT_EQ(d.state().line_length.load(), line);
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(Exposure4640Test, LongTriggerEndsOnTheFirstRefusedWrite) {
  // Each checked write refused in turn: the trigger answers the failure and writes
  // nothing after it. The exposure's own writes and the speed are not checked.
  struct Refused {
    const char* write;
    bool last;  // 0x0A00 = 1 comes twice: the pulse's and the count's
  };
  const Refused refused[] = {
      {"W reg 0x8000 0x0294", false},     // the long line length
      {"W reg 0xE600 0x0000", false},     // the frame path held
      {"W sensor 0x000A 0x0001", false},  // the sensor armed
      {"W reg 0x0A00 0x0001", false},     // the pulse
      {"W reg 0xB600 0x0001", false},     // the frame path back
      {"W sensor 0x01DD 0x0DE4", false},  // the arming rows
      {"W sensor 0x0060 0x0011", false},
      {"W reg 0x0A00 0x0001", true},      // the count
      {"W sensor 0x0011 0x3C42", false},  // the release table
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(::testing::Message() << r.write << (r.last ? " (last)" : ""));
    cooled_a::CTecA7& d = Started(0, 0, 1);
    cooled_a::A7Caller caller = d.caller();
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(LongTriggerRev2(caller, 1, 6000000), S_OK);
    const auto [pass, writes] = RequestsBefore(mark, r.write, r.last);
    camsim::Faults faults;
    faults.stall_after = pass;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(LongTriggerRev2(caller, 1, 6000000)));
    cam->SetFaults({});
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), writes);
    driver.reset();
    sim.Unplug(*cam);
  }
}

}  // namespace
}  // namespace ostrel::models::uncooled_b
