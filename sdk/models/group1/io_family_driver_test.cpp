// The I/O-family driver on simulated cameras, without the camera object: region
// alignment, frame-memory switches, capability words, stop forms, start-up branches
// (sample depth, HDR, trigger), D2's speed levels, the bin-or-skip change, the pixel
// format change and the camera-side gamma block.
#include <gtest/gtest.h>

#include <vector>

#include "models/group1/io_family_driver_fixture.h"

namespace ostrel {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::IoDriverTest;
using testing::kMembers;
using testing::Member;

TEST_F(IoDriverTest, RegionAlignment) {
  struct Case {
    int d;
    uint8_t index;
    RoiRect in, out;
  };
  const Case cases[] = {
      {2, 0, {100, 10, 150, 20}, {96, 8, 224, 40}},       // grown to 128 x 32 on the side with room
      {1, 1, {0, 0, 0, 0}, {0, 0, 0, 0}},                 // full-size default: index 1 keeps all zero
      {1, 0, {0, 0, 0, 0}, {0, 0, 3840, 2160}},
      {2, 0, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}},     // a right edge on 16 is kept
      {4, 0, {0, 0, 1281, 1000}, {0, 0, 1296, 1000}},     // 1281 becomes 1296
      // 1232 would pass the 1224 columns: the frame's own edge ends the window, so the
      // requested columns stay inside it.
      {12, 1, {1000, 0, 1224, 32}, {992, 0, 1224, 32}},
      {13, 2, {1000, 0, 1224, 32}, {992, 0, 1224, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    IoFamilyDriver& d = OpenMember(c.d);
    d.m_resolution = c.index;
    const RoiRect r = d.AlignRoi(c.in);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
    driver.reset();
  }
}

TEST_F(IoDriverTest, RealtimeSwitchKeepsTheRingCount) {
  IoFamilyDriver& d1 = OpenMember(1);
  ASSERT_EQ(d1.ConfigDdrFrames(1280, 960), S_OK);
  EXPECT_EQ(d1.ring_count(), 414);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d1.SetRealtime(1), S_OK);
  EXPECT_EQ(Last(mark, 0xB600), 0u);
  mark = cam->trace().Mark();
  EXPECT_EQ(d1.SetRealtime(0), S_OK);
  EXPECT_EQ(Last(mark, 0xB600), 414u);
  driver.reset();
  IoFamilyDriver& d12 = OpenMember(12);
  mark = cam->trace().Mark();
  EXPECT_EQ(d12.SetRealtime(1), S_OK);
  EXPECT_EQ(Writes(mark), (std::vector<std::pair<uint32_t, uint32_t>>{{0xB000, 1}}));
}

TEST_F(IoDriverTest, CapabilityWords) {
  struct Case {
    int d;
    uint8_t format;
    uint32_t caps;  // without the USB base's bits 0x10000 and 0x20000
  };
  // M1453's simulated camera answers version 0x0500: camera-side sharpening (0x8).
  for (const Case& c : {Case{13, 0, 0x3000404B}, Case{13, 2, 0x3000404F}, Case{17, 0, 0x30004803},
                        Case{17, 4, 0x30004807}, Case{3, 0, 0x30000043}, Case{5, 0, 0x30080043}}) {
    SCOPED_TRACE(c.d);
    IoFamilyDriver& d = OpenMember(c.d);
    d.m_pixel_format = c.format;
    EXPECT_EQ(d.GetCaps() & ~0x30000u, c.caps);
    driver.reset();
  }
}

TEST_F(IoDriverTest, ExtraFormatsAndDefectOffset) {
  for (int d : {13, 17}) {
    const CapabilityList list = OpenMember(d).GetCapabilityList();
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.values[0], 17);
    driver.reset();
  }
  const IspStateList d19 = OpenMember(19).GetIspState();
  ASSERT_EQ(d19.count, 2);
  EXPECT_EQ(int16_t(d19.values[0]), -1);
  EXPECT_EQ(int16_t(d19.values[1]), -1);
  driver.reset();
  EXPECT_EQ(OpenMember(1).GetIspState().count, 0);
}

// The gamma block samples 256 entries of whatever table the pipeline hands over: a
// 12-bit model's 4096 entries must not be read 256 apart (that would run off the end).
TEST_F(IoDriverTest, GammaBlockStaysInsideTheTable) {
  IoFamilyDriver& d = OpenMember(13);
  for (const uint32_t length : {4096u, 65536u}) {
    std::vector<uint16_t> table(length);
    for (uint32_t i = 0; i < length; ++i) table[i] = uint16_t(i);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.IspSetGamma(table.data(), length == 4096 ? 12 : 16), S_OK);
    bool sent = false;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      if (op.request == 0xD9) {
        sent = true;
        EXPECT_EQ(op.wire_index, 0x2200);
        EXPECT_EQ(op.length, 512u);
      }
    }
    EXPECT_TRUE(sent) << length;
  }
}

TEST_F(IoDriverTest, StopForms) {
  using PairList = std::vector<std::pair<uint32_t, uint32_t>>;
  struct Case {
    int d;
    PairList fpga;
    PairList sensor;
  };
  const Case cases[] = {
      {1, {{0x0100, 0}}, {{0x3000, 1}}},                                // Q1
      {2, {{0x0100, 0}}, {}},                                           // Q2
      {3, {{0x1002, 1}}, {}},                                           // Q3
      {6, {{0x0A00, 0}, {0x0A00, 0}, {0x1002, 0x0301}}, {}},            // Q4
      {11, {}, {{0x3000, 1}}},                                          // Q5
      {16, {}, {{0x3000, 1}}},                                          // Q6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    IoFamilyDriver& d = OpenMember(c.d);
    const size_t mark = cam->trace().Mark();
    const uint64_t before = win::SteadyNs();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Writes(mark), c.fpga);
    EXPECT_EQ(Writes(mark, Space::kSonyI2c), c.sensor);
    EXPECT_GE(win::SteadyNs() - before, c.d == 1 ? 0u : 10000000u);  // the waits after the writes
    driver.reset();
  }
}

TEST_F(IoDriverTest, StartupBranches) {
  // D3: sample depth 1 only for RAW12, not for RAW10.
  for (const auto& [format, depth] : {std::pair{uint8_t(2), 1u}, {uint8_t(1), 0u}}) {
    IoFamilyDriver& d = OpenMember(3);
    d.m_pixel_format = format;
    const size_t mark = cam->trace().Mark();
    (void)d.StartCamera(0);
    EXPECT_EQ(Last(mark, 0x0200), depth) << int(format);
    driver.reset();
  }
  // D13 with HDR12HL: 0x1002 = 0x2101, 0x1004 = 65 and conversion gain 2.
  {
    IoFamilyDriver& d = OpenMember(13);
    d.m_pixel_format = 17;
    const size_t mark = cam->trace().Mark();
    (void)d.RunSteps(d.row().startup);
    EXPECT_EQ(Last(mark, 0x0C00), 2u);
    const auto w = Writes(mark);
    EXPECT_NE(std::find(w.begin(), w.end(), std::pair<uint32_t, uint32_t>{0x1002, 0x2101}), w.end());
    EXPECT_NE(std::find(w.begin(), w.end(), std::pair<uint32_t, uint32_t>{0x1004, 65}), w.end());
    driver.reset();
  }
  // D1 in trigger mode leaves the stream gate closed; D2 arms the trigger and flushes
  // the ring inside its start-up, in video mode neither.
  for (const uint8_t trigger : {uint8_t(0), uint8_t(1)}) {
    IoFamilyDriver& d1 = OpenMember(1);
    d1.m_trigger_mode = trigger;
    size_t mark = cam->trace().Mark();
    (void)d1.StartCamera(0);
    EXPECT_EQ(Last(mark, 0x0100), trigger != 0 ? 0u : 0xFFFFu);
    driver.reset();
    IoFamilyDriver& d2 = OpenMember(2);
    d2.m_trigger_mode = trigger;
    mark = cam->trace().Mark();
    EXPECT_EQ(d2.StartCamera(0), S_OK);
    bool flushed = false;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) flushed |= op.request == 0x2A;
    const auto w = Writes(mark);
    const bool armed = std::find(w.begin(), w.end(), std::pair<uint32_t, uint32_t>{0xEC00, 1}) != w.end();
    EXPECT_EQ(armed, trigger != 0);
    // The window writer flushes in both modes; the arming adds a second flush.
    size_t flushes = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) flushes += op.request == 0x2A;
    EXPECT_EQ(flushes, trigger != 0 ? 2u : 1u);
    EXPECT_TRUE(flushed);
    driver.reset();
  }
}

TEST_F(IoDriverTest, D2SpeedLevels) {
  struct Case {
    const char* model;
    uint8_t index;
    uint16_t level;
    uint32_t line;
  };
  for (const Case& c : {Case{"SIM-M155C", 0, 0, 4740}, Case{"SIM-M155C", 0, 3, 1580}, Case{"SIM-M155C-USB2", 0, 0, 7900},
                        Case{"SIM-M155C-USB2", 0, 3, 1936}, Case{"SIM-M155C-USB2", 1, 3, 1580}}) {
    SCOPED_TRACE(c.model);
    const Member& m = kMembers[1];
    IoFamilyDriver& d = Open(m.record + (std::string_view(c.model).ends_with("USB2") ? 1 : 0), c.model, IoRow(2));
    d.m_resolution = c.index;
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetSpeedInternal(c.level, true), S_OK);
    EXPECT_EQ(Last(mark, 0x0700), c.line);
    driver.reset();
  }
}

TEST_F(IoDriverTest, BinSkipChangeAndFormatChange) {
  // D5 at index 2: one block. D8 writes only at index 1; its record has no index 2,
  // and a stale index 2 must write nothing (and read no resolution past the table).
  IoFamilyDriver& d5 = OpenMember(5);
  d5.m_resolution = 2;
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d5.SetBinSkipMode(1), S_OK);
  EXPECT_EQ(BeforeWindow(mark), (std::vector<std::pair<uint32_t, uint32_t>>{{0x1002, 0x3C09}, {0x0D00, 1}, {0x0E00, 0}}));
  EXPECT_GT(Writes(mark).size(), 3u);  // then the region refresh rewrites the window
  driver.reset();
  IoFamilyDriver& d8 = OpenMember(8);
  d8.m_resolution = 2;
  mark = cam->trace().Mark();
  EXPECT_EQ(d8.SetBinSkipMode(1), S_OK);
  EXPECT_TRUE(BeforeWindow(mark).empty());
  EXPECT_FALSE(Writes(mark).empty());
  driver.reset();
  // D9 switched to RGB888: one-byte samples, RGB on.
  IoFamilyDriver& d9 = OpenMember(9);
  d9.m_pixel_format = 8;
  mark = cam->trace().Mark();
  d9.SetPixelFormat(0);
  EXPECT_EQ(Last(mark, 0x0200), 0u);
  EXPECT_EQ(Last(mark, 0x1F01), 1u);
  EXPECT_EQ(Last(mark, 0xB200), 0u);
}

// Window writers at a resolution's full size: the FPGA output window and start, and
// the rows that tell the layouts apart.
TEST_F(IoDriverTest, WindowLayouts) {
  using PairList = std::vector<std::pair<uint32_t, uint32_t>>;
  struct Case {
    int d;
    uint8_t index;
    uint32_t w, h;
    PairList fpga;        // every one of these is written (last value)
    PairList sensor = {};
  };
  const Case cases[] = {
      {1, 0, 3840, 2160, {{0x0800, 960}, {0x0900, 2160}, {0x0A00, 4}, {0x0B00, 42}}, {{0x3042, 0x18}, {0x3043, 15}, {0x3046, 0x20}, {0x3047, 17}}},
      {1, 1, 1920, 1080, {{0x0800, 480}, {0x0900, 1080}, {0x0A00, 1}, {0x0B00, 20}}},
      {2, 1, 640, 512, {{0x0B00, 6}, {0x0900, 512}, {0x0A00, 2}, {0x0800, 160}, {0x1016, 18}, {0x1017, 8224}, {0x1018, 32}}},
      {13, 0, 2448, 4096, {{0x0800, 612}, {0x0900, 2048}, {0x0A00, 2}, {0x0B00, 8}}},
      {6, 1, 640, 480, {{0xA200, 160}, {0xA400, 480}, {0xA600, 2}, {0xA800, 10}}},
      {14, 0, 2832, 2832, {{0x0800, 708}, {0x0900, 2832}, {0x0A00, 2}, {0x0B00, 67}}},
      {11, 1, 1344, 760, {{0x0800, 336}, {0x0900, 760}, {0x0A00, 2}, {0x0B00, 10}}, {{0x303E, (2 * 1344 + 48) & 0xFF}, {0x3046, (2 * 760 + 48) & 0xFF}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d * 10 + c.index);
    IoFamilyDriver& d = OpenMember(c.d);
    d.m_resolution = c.index;
    const size_t mark = cam->trace().Mark();
    d.WriteSensorWindow(c.w, c.h, 0, 0);
    for (const auto& [reg, value] : c.fpga) EXPECT_EQ(Last(mark, reg), value) << std::hex << reg;
    for (const auto& [reg, value] : c.sensor) EXPECT_EQ(Last(mark, reg, Space::kSonyI2c), value) << std::hex << reg;
    driver.reset();
  }
  // D13's full readout carries half the height to the board (rows 0x16, 0x17 of h / 2 + 8);
  // D14's board window has the fixed width word and the height rounded to 8 plus 120.
  IoFamilyDriver& d13 = OpenMember(13);
  size_t mark = cam->trace().Mark();
  d13.WriteSensorWindow(2448, 4096, 0, 0);
  PairList board;
  for (const auto& w : Writes(mark)) {
    if (w.first == 0x1005) board.push_back(w);
  }
  ASSERT_EQ(board.size(), 8u);
  EXPECT_EQ(board[6].second, 0x1608u);
  EXPECT_EQ(board[7].second, 0x1708u);
  driver.reset();
  IoFamilyDriver& d14 = OpenMember(14);
  mark = cam->trace().Mark();
  d14.WriteSensorWindow(2832, 2830, 0, 0);
  board.clear();
  for (const auto& w : Writes(mark)) {
    if (w.first == 0x1003) board.push_back(w);
  }
  ASSERT_EQ(board.size(), 9u);
  EXPECT_EQ(board[5].second, 0x2430u);
  EXPECT_EQ(board[6].second, 0x250Bu);
  EXPECT_EQ(board[7].second, 0x2688u);  // 2832 + 120 = 2952
  EXPECT_EQ(board[8].second, 0x270Bu);
}

// The bandwidth picks the base line length by open, index and depth, scales it by the
// percentage and writes it where the member keeps it.
TEST_F(IoDriverTest, BandwidthLineLength) {
  struct Case {
    int d;
    size_t record;
    const char* model;
    uint8_t percent;
    uint16_t reg;      // where the line length goes (0x1002: the D8/D9 bank words)
    uint32_t line;
  };
  for (const Case& c : {Case{1, 18, "SIM-M15B4", 100, 0x0700, 236}, Case{1, 19, "SIM-M15B4-USB2", 1, 0x0700, 0xFFFE},
                        Case{6, 30, "SIM-M158C", 50, 0x8000, 816}, Case{5, 28, "SIM-M1570", 100, 0x1002, 914}}) {
    SCOPED_TRACE(c.model);
    IoFamilyDriver& d = Open(c.record, c.model, IoRow(c.d));
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetBandwidth(c.percent, false), S_OK);
    EXPECT_EQ(d.line_length(), c.line);
    if (c.reg != 0x1002) {
      EXPECT_EQ(Last(mark, c.reg), c.line);
    } else {
      const auto w = Writes(mark);
      EXPECT_NE(std::find(w.begin(), w.end(), std::pair<uint32_t, uint32_t>{0x1002, 0xD800 | (c.line & 0xFF)}), w.end());
      // D5's sensor timing pair for 914 at index 0: g 3, h 24.
      EXPECT_NE(std::find(w.begin(), w.end(), std::pair<uint32_t, uint32_t>{0x1008, 0x4E18}), w.end());
      EXPECT_NE(std::find(w.begin(), w.end(), std::pair<uint32_t, uint32_t>{0x1008, 0x4F03}), w.end());
    }
    driver.reset();
  }
}

// Raw frames of the smaller resolutions and of a deep format, read by the pipeline
// part from the simulated camera: the programmed geometry and sample size arrive, the
// trailer's counter runs on and its time stamp counts 100 MHz ticks (33 ms apart).
TEST_F(IoDriverTest, RawFramesAtEveryIndexAndDepth) {
  struct Case {
    int d;
    uint8_t index;
    uint8_t format;
    uint32_t width, height, bytes_per_pixel;
  };
  for (const Case& c : {Case{1, 1, 0, 1920, 1080, 1}, Case{2, 1, 0, 640, 512, 1}, Case{4, 1, 0, 1024, 768, 1},
                        Case{12, 1, 0, 1224, 1024, 1}, Case{11, 1, 0, 1344, 760, 1}, Case{6, 1, 0, 640, 480, 1},
                        Case{3, 0, 2, 1616, 1240, 2}, Case{20, 0, 0, 1280, 1024, 1}}) {
    SCOPED_TRACE(c.d * 10 + c.index);
    IoFamilyDriver& d = OpenMember(c.d);
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    camsim::FrameStream stream(*cam, settings);
    d.m_pixel_format = c.format;
    ASSERT_GE(d.StartCamera(c.index), 0);
    ASSERT_GE(d.StartSensor(), 0);
    std::vector<uint8_t> buffer(size_t(c.width) * c.height * c.bytes_per_pixel + 68);
    PlbFrame frames[2];
    for (PlbFrame& f : frames) {
      f.data = buffer.data();
      f.pixel_format = c.format;
      ASSERT_EQ(d.ReadFrame(f, c.width, c.height, nullptr), 1);
      EXPECT_EQ(f.info.flag & 3u, 3u);
    }
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
    // What the camera sent for each frame: the programmed window and sample size.
    for (const camsim::Op& op : cam->trace().Since(0, OpKind::kFrame)) EXPECT_EQ(op.length, buffer.size());
    (void)d.StopCamera();
    driver.reset();
  }
}

// In loop trigger (capability 0x40 and a trigger mode) the port members bound the
// frame rate by one readout: D3 with line 640 and window height 1240 reads 1340 lines.
TEST_F(IoDriverTest, LoopTriggerFrameRateBounds) {
  IoFamilyDriver& d = OpenMember(3);
  ASSERT_EQ(d.line_length(), 640u);
  d.m_trigger_mode = 1;
  EXPECT_EQ(d.GetMaxFrameRate(), uint32_t(10000000.0 / (1340.0 * 640 / 74.0371 + 1.0)));
  EXPECT_EQ(d.GetMinFrameRate(), 0u);
  d.m_trigger_mode = 0;
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  EXPECT_EQ(d.GetMaxFrameRate(), 740371000u / (d.min_frame() * d.line_length()));
}

// A chip id that never matches: D2 polls every 10 ms (about 200 reads), the others
// every 100 ms (about 20), and both give up after 2000 ms with 0x8007001F.
TEST_F(IoDriverTest, WrongChipIdTimesOut) {
  constexpr camsim::Responder kWrong[] = {{Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, 0x1111}};
  for (const auto& [member, reads] : {std::pair{2, 200u}, {1, 20u}}) {
    SCOPED_TRACE(member);
    camsim::Profile profile = *camsim::FindProfile(kMembers[member - 1].model);
    profile.responders = kWrong;
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<IoFamilyDriver>(IoRow(member), Models().at(kMembers[member - 1].record), config.get(),
                                              sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), E_GEN_FAILURE);
    // One poll per cluster of reads (the USB base primes each register read with a
    // first request a millisecond before the real one).
    std::vector<uint64_t> polls;
    for (const camsim::Op& op : cam->trace().Since(0, OpKind::kRegisterRead)) {
      if (op.address != 0xFF00) continue;
      if (polls.empty() || op.time_ns - polls.back() > 5000000) polls.push_back(op.time_ns);
    }
    ASSERT_FALSE(polls.empty());
    const uint64_t span_ms = (polls.back() - polls.front()) / 1000000;
    EXPECT_GE(span_ms, 1800u);
    EXPECT_LE(span_ms, 2100u);
    EXPECT_GE(polls.size(), reads * 8 / 10);
    EXPECT_LE(polls.size(), reads + 2);
    driver.reset();
  }
}

// The pixel-format variants: the writes that frame each change, in order (the
// bandwidth's own list and waits in between are not listed), whether the stream is
// reset and whether the change is paused (one pause on, one off).
TEST_F(IoDriverTest, PixelFormatVariants) {
  using PairList = std::vector<std::pair<uint32_t, uint32_t>>;
  struct Case {
    int d;
    uint8_t format;
    PairList order;
    bool reset;
    bool paused;
    bool deep_argument = false;  // what PutPixelFormat hands over
  };
  constexpr uint32_t kAny = 0xFFFFFFFF;    // any value
  constexpr uint32_t kDepth = 0xFFFFFFFE;  // the model's high-depth answer for the format
  const Case cases[] = {
      {1, 2, {{0x0200, kDepth}}, false, false},  // F1: depth (the speed setter follows only on an open camera)
      {2, 2, {{0x0200, kDepth}}, false, false},            // F2: D2 computes the depth
      {20, 2, {{0x0200, 1}}, false, false, true},         // F2: D20 takes the argument
      {20, 2, {{0x0200, 0}}, false, false, false},
      {21, 2, {{0x0200, 0}, {0x0700, kAny}}, false, false},                               // F3: the argument (false here)
      {4, 2, {{0xB200, 1}, {0x0200, kDepth}, {0xB200, 0}}, true, false},                  // F4
      {3, 2, {{0xB200, 1}, {0x0200, kDepth}, {0x1002, kAny}, {0xB200, 0}}, true, true},    // F5: depth, paused
      {8, 2, {{0xB200, 1}, {0x0200, kDepth}, {0x1002, kAny}, {0xB200, 0}}, true, true},
      {14, 2, {{0xB200, 1}, {0x0200, 1}, {0x1002, kAny}, {0xB200, 0}}, true, true, true},  // F5: the argument
      {16, 2, {{0xB200, 1}, {0x0200, 0}, {0x0700, kAny}, {0xB200, 0}}, true, true, false},
      {11, 2, {{0x0100, 0}, {0xB200, 1}, {0x0200, 0}, {0x0100, 0xFFFF}, {0xB200, 0}}, true, true},  // F6 around the gate
      {6, 2, {{0x0A00, 0}, {0xB200, 1}, {0x0200, 0}, {0x0A00, 0xFFFF}, {0xB200, 0}}, true, true},   // F6 on D6's gate
      {12, 12, {{0xB200, 1}, {0x0200, kDepth}, {0x0C00, 1}, {0xB200, 0}}, true, false},  // F8: RAW12PACK
      {13, 17, {{0xB200, 1}, {0x1002, 1}, {0x0200, 1}, {0x1002, 0x2101}, {0x1004, 0x41}, {0x0C00, 2},
                {0x1002, 0x2101}, {0x1004, 0x41}, {0x1002, 0}, {0x1002, 0x0A00}, {0xB200, 0}}, true, false},  // F9: HDR12HL at index 0
      // F10: the whole start-up again, which picks the HDR readout and ends opening the stream.
      {17, 17, {{0x0C00, 2}, {0x0200, kDepth}, {0xEE00, 1}}, true, true},
      {17, 2, {{0x0C00, 0}, {0x0200, kDepth}, {0xEE00, 1}}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "D" << c.d << " format " << int(c.format));
    IoFamilyDriver& d = OpenMember(c.d);
    (void)d.SetBandwidth(100, false);
    d.m_pixel_format = c.format;
    const size_t mark = cam->trace().Mark();
    d.SetHighBitDepth(c.deep_argument);
    const PairList writes = Writes(mark);
    const uint32_t depth = d.PlbIsHighDepth() ? 1 : 0;
    size_t at = 0;
    for (const auto& w : writes) {
      if (at == c.order.size() || w.first != c.order[at].first) continue;
      const uint32_t want = c.order[at].second == kDepth ? depth : c.order[at].second;
      if (want == kAny || w.second == want) ++at;
    }
    EXPECT_EQ(at, c.order.size()) << "missing write " << at;
    size_t resets = 0, pauses = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      resets += op.request == 0x2A;
      pauses += op.request == 0x89;
    }
    EXPECT_EQ(resets, c.reset ? 1u : 0u);
    EXPECT_EQ(pauses, c.paused ? 2u : 0u);
    driver.reset();
  }
}

// D17's format change runs the start-up again, which picks its sensor table by the
// format and index: HDR12HL or index 0 take the table that begins 0x3015, 0x301A = 0x08;
// the others the one that begins 0x3028 = 0x64, 0x3029, 0x302A, 0x302C = 0x74. The
// readout register of the end block follows the same choice.
TEST_F(IoDriverTest, D17FormatChangePicksTheReadoutTable) {
  struct Case {
    uint8_t index, format;
    bool hdr_table;
  };
  for (const Case& c : {Case{1, 17, true}, Case{1, 0, false}, Case{0, 0, true}, Case{2, 2, false}, Case{2, 17, true}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    IoFamilyDriver& d = OpenMember(17);
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    d.m_pixel_format = c.format;
    const size_t mark = cam->trace().Mark();
    d.SetPixelFormat(0);
    EXPECT_EQ(Last(mark, 0x301A, Space::kSonyI2c), c.hdr_table ? 0x08u : 0xFFFFFFFFu);
    EXPECT_EQ(Last(mark, 0x302C, Space::kSonyI2c), c.hdr_table ? 0xFFFFFFFFu : 0x74u);
    EXPECT_EQ(Last(mark, 0x3030, Space::kSonyI2c), c.hdr_table ? 2u : 0u);
    EXPECT_EQ(Last(mark, 0x0C00), c.format == 17 ? 2u : 0u);
    EXPECT_EQ(Last(mark, 0xEE00), 1u);
    driver.reset();
  }
}

// D17's format change reprograms the full window with the start-up; a region in force
// is written again after it, so the camera keeps sending the size the host reads.
TEST_F(IoDriverTest, D17FormatChangeKeepsTheRegion) {
  struct Case {
    RoiRect region;  // empty: none
    uint32_t width, height;
  };
  for (const Case& c : {Case{{}, 3536, 3536}, Case{{256, 256, 1280, 768}, 1024, 512}}) {
    SCOPED_TRACE(::testing::Message() << "width " << c.width);
    IoFamilyDriver& d = OpenMember(17);
    ASSERT_EQ(d.StartCamera(1), S_OK);
    if (c.region != RoiRect{}) {
      d.Cam::SetRoi(d.AlignRoi(c.region));
      d.WriteRoiRegisters(d.Cam::Roi());
    }
    d.m_pixel_format = 2;
    const size_t mark = cam->trace().Mark();
    d.SetPixelFormat(0);
    EXPECT_EQ(Last(mark, 0x0800) * 4, c.width);
    EXPECT_EQ(Last(mark, 0x0900), c.height);
    driver.reset();
  }
}

// With skipping selected, D5's binned resolutions and D8's index 1 read the whole
// sensor height: their minimum frame length is fixed whatever the window.
TEST_F(IoDriverTest, SkippingFixesTheMinimumFrameLength) {
  struct Case {
    int d;
    uint8_t index;
    uint32_t skip;
    uint32_t min_frame;
  };
  // A 512-line region: height + 120 at index 0, + 100 at index 1, x 2 + 100 at index 2
  // (D5); + 80 at index 1 (D8).
  for (const Case& c : {Case{5, 0, 0, 632}, Case{5, 0, 1, 632}, Case{5, 1, 0, 612}, Case{5, 1, 1, 2340},
                        Case{5, 2, 0, 1124}, Case{5, 2, 1, 2340}, Case{8, 1, 0, 592}, Case{8, 1, 1, 796}}) {
    SCOPED_TRACE(::testing::Message() << "D" << c.d << " index " << int(c.index) << " skip " << c.skip);
    IoFamilyDriver& d = OpenMember(c.d);
    d.m_skip = c.skip;
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 512, 512}));
    EXPECT_EQ(d.min_frame(), c.min_frame);
    driver.reset();
  }
}

// D5 carries its exposure into the still resolution: from index 0 to index 2 with
// binning the time is divided by 16; with skipping, or when switching off, it is kept.
TEST_F(IoDriverTest, D5StillSwitchCarriesTheExposure) {
  struct Case {
    uint32_t skip;
    uint8_t still;
    uint32_t divisor;
  };
  for (const Case& c : {Case{0, 1, 16}, Case{1, 1, 1}, Case{0, 0, 1}}) {
    SCOPED_TRACE(c.skip * 10 + c.still);
    IoFamilyDriver& d = OpenMember(5);
    d.m_skip = c.skip;
    const uint32_t time = d.PlbGetExpoTime();
    ASSERT_GE(time, 160u);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SwitchStill(2, c.still, 0), S_OK);
    EXPECT_EQ(d.resolution(), 2);
    // The exposure timer: (t - offset 3) x 50 ticks, low half in 0xEC06.
    EXPECT_EQ(Last(mark, 0xEC06), ((time / c.divisor - 3) * 50) & 0xFFFF);
    driver.reset();
  }
}

}  // namespace
}  // namespace ostrel
