// Cameras 1168 and 11C8 on their simulated cameras: the open's identity wait (one that never
// comes fails it with the time-out line), the start at every mode on both links, frames of
// the window plus 4 bytes (two reads for a still), exposure, gain, speed, the region, the
// depth change, the still switch and stop. Sensor register r shows as camera registers
// 0x1000 + (r & 0xFF) and 0x1100 + (r >> 8), both with the value.
#include "models/cmos_b/model_1168.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "catalogue/trace_capture.h"
#include "models/cmos_b/sensor_1168_test_support.h"
#include "models/frame/driver_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {
namespace {

using Writes1168 = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr size_t kRecord1168 = 1037;
constexpr size_t kRecord1168Usb2 = 1038;
constexpr size_t kRecord11C8 = 1039;

// Collects register writes made after `mark`, in order, as address and value. Reads and other
// operations are left out, so an exact comparison of the result says nothing about waits or
// polling between the writes.
Writes1168 WritesSince1168(camsim::SimCamera& cam, size_t mark) {
  Writes1168 out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    out.emplace_back(op.address, op.value);
  }
  return out;
}
// A sensor register pair as the camera sees it.
Writes1168 Pair1168(uint16_t reg, uint16_t value) { return {{0x1000 + (reg & 0xFF), value}, {0x1100 + (reg >> 8), value}}; }
// Concatenates in the given order, which lets an expected trace mix sensor pairs with direct
// camera writes. For instance Pair1168(0x0218, 3534) contributes {0x1018, 3534}, {0x1102, 3534}.
Writes1168 Join1168(std::initializer_list<Writes1168> parts) {
  Writes1168 out;
  for (const Writes1168& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Looks for `part` as one unbroken run: any other write in between makes it fail. Tests use it
// where the surrounding writes are not pinned down.
bool Contains1168(const Writes1168& all, const Writes1168& part) {
  return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

// Adds to the driver fixture a camera whose identity can be chosen. The profile and its responders
// are members, so they outlast the helper call that fills them.
class Model1168SimTest : public ostrel::testing::DriverSimTest<CModel1168, Row1168> {
 protected:
  // `profile` with the camera identity at 0xFFFF answering `id`.
  const camsim::Profile& WithCameraId(const char* name, uint16_t id) {
    // Overwrites the profile of the previous call, so a reference returned earlier now shows the
    // new identity.
    profile_ = ProfileAnswering1168(name, 0xFFFF, id, answers_);
    return profile_;
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

// Asks for at least one register read, not an exact number, because the number of polls is not
// part of the rule.
TEST_F(Model1168SimTest, TheOpenWaitsForTheCameraIdentity) {
  Open(kRecord1168, "SIM-M1168", RowCModel1168());
  EXPECT_GE(cam->trace().CountSince(0, camsim::OpKind::kRegisterRead), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_F(Model1168SimTest, AnIdentityThatNeverComesFailsTheOpenWithItsLine) {
  // The wrong identities are a near miss, zero, and the expected 0x1200 with its bytes swapped, so
  // neither a loose nor a byte-swapped comparison can pass.
  for (uint16_t wrong : {uint16_t(0x1201), uint16_t(0x0000), uint16_t(0x0012)}) {
    cam = &sim.Plug(WithCameraId("SIM-M1168", wrong));
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    CModel1168 d(RowCModel1168(), Models().at(kRecord1168), config.get(), sim.Path(*cam));
    // The capture must exist before OpenUSB, or the time-out line would be missed.
    TraceCapture trace;
    const uint64_t start = win::TickCount64();
    EXPECT_EQ(d.OpenUSB(nullptr), E_GEN_FAILURE) << std::hex << wrong;
    // Each identity has to be polled for at least 2000 ms before the open gives up, so the three
    // passes take six seconds or more.
    EXPECT_GE(win::TickCount64() - start, 2000u);
    char line[96];
    std::snprintf(line, sizeof line, "OpenUSB: chipid timeout, chipid = 0x%04x, id = 0x1200", wrong);
    EXPECT_TRUE(trace.Contains(line)) << line;
    // The camera goes before the next pass rewrites the profile and responders it was plugged
    // with.
    sim.Unplug(*cam);
  }
}

// The beginning and the end of the start are compared write by write, the middle by a search. The
// line length goes to 0x8000 ahead of the exposure, since the exposure's line count depends on it.
// At the very end 0x0A00 gets 0 and then 0xFFFF, so output starts after all the setup.
TEST_F(Model1168SimTest, TheStartWakesSetsTheModeWindowSpeedAndExposureThenRuns) {
  CModel1168& d = Open(kRecord1168, "SIM-M1168", RowCModel1168());
  d.m_speed = 0;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const Writes1168 w = WritesSince1168(*cam, mark);
  const Writes1168 head = Join1168({Pair1168(0x0011, 0x3C40), Pair1168(0x0011, 0x3C43), {{0x2000, 0}, {0x1200, 1}},
                                   Pair1168(0x0218, 3534), Pair1168(0x021C, 3535), Pair1168(0x021E, 3534),
                                   Pair1168(0x02DC, 35), Pair1168(0x02DD, 3556), Pair1168(0x0209, 3586),
                                   {{0xA200, 580}, {0xA400, 3506}, {0xA600, 10}, {0xA800, 20}, {0x8000, 7800}}});
  // Guards the iterator arithmetic below: with fewer writes, w.begin() + head.size() would run
  // past the end. The tail is shorter than the head, so this covers it as well.
  ASSERT_GE(w.size(), head.size());
  EXPECT_EQ(Writes1168(w.begin(), w.begin() + long(head.size())), head);
  const Writes1168 tail = Join1168({Pair1168(0x002D, 0x1041), Pair1168(0x01CC, 5), Pair1168(0x02CC, 5), {{0x0200, 0}},
                                   Pair1168(0x000A, 1), {{0x0A00, 0}, {0x0A00, 0xFFFF}}});
  EXPECT_EQ(Writes1168(w.end() - long(tail.size()), w.end()), tail);
  EXPECT_EQ(d.line_length(), 7800u);
  // Between them the exposure at the new line length: its frame length 3506 + 101.
  EXPECT_TRUE(Contains1168(w, {{0x4000, 0}, {0x5000, 3607}}));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// Each mode starts with its whole window at level 1. The values follow the window arithmetic:
// index 1 has 3840 / 8 = 480 columns units, and 11C8 differs from 1168 there in 0xA800, 19 against
// 20. The USB 2 line lengths are not doubled, as the depth is 8 bits.
TEST_F(Model1168SimTest, EveryModeOnBothLinksWritesItsWindowAndLineLength) {
  const struct {
    size_t record;
    const char* profile;
    uint8_t index;
    uint32_t a200, a600, a800, line;
  } cases[] = {
      {kRecord1168, "SIM-M1168", 0, 580, 10, 20, 2640},
      {kRecord1168, "SIM-M1168", 1, 480, 60, 20, 2640},
      {kRecord1168, "SIM-M1168", 2, 384, 12, 12, 1380},
      {kRecord1168, "SIM-M1168", 3, 320, 44, 346, 1380},
      {kRecord1168, "SIM-M1168", 4, 256, 12, 8, 1260},
      {kRecord1168Usb2, "SIM-M1168-USB2", 0, 580, 10, 20, 12960},
      {kRecord1168Usb2, "SIM-M1168-USB2", 3, 320, 44, 346, 7200},
      {kRecord1168Usb2, "SIM-M1168-USB2", 4, 256, 12, 8, 3840},
      {kRecord11C8, "SIM-M11C8", 1, 480, 60, 19, 2640},
  };
  for (const auto& c : cases) {
    CModel1168& d = Open(c.record, c.profile, c.record == kRecord11C8 ? RowCModel11C8() : RowCModel1168());
    d.m_speed = 1;
    ASSERT_EQ(d.StartCamera(c.index), S_OK) << c.profile << " index " << int(c.index);
    EXPECT_EQ(Reg(0xA200), c.a200) << c.profile << " index " << int(c.index);
    EXPECT_EQ(Reg(0xA400), uint32_t(ResolutionOf1168(c.index).height));
    EXPECT_EQ(Reg(0xA600), c.a600);
    EXPECT_EQ(Reg(0xA800), c.a800);
    EXPECT_EQ(Reg(0x8000), c.line);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    // The driver is destroyed while its camera is still plugged in; after this `d` refers to
    // nothing, and the next pass opens a new one.
    driver.reset();
    sim.Unplug(*cam);
  }
}

// One driver goes through all the steps, so each relies on the state left before it: speed level 3
// gives the 640 clocks behind the exposure numbers, and the region's height changes the later
// frame length.
TEST_F(Model1168SimTest, ExposureGainRegionDepthStillAndStop) {
  CModel1168& d = Open(kRecord1168, "SIM-M1168", RowCModel1168());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeed(3, true), S_OK);
  ASSERT_EQ(d.line_length(), 640u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(WritesSince1168(*cam, mark),
            Join1168({Pair1168(0x0056, 0), Pair1168(0x0057, 3606), {{0x4000, 0}, {0x5000, 3607}}}));
  // 2 s at 640: 167,309 lines stretch the frame past 16 bits.
  mark = cam->trace().Mark();
  // 2000000 x 53.539 / 640 is 167309 lines, so F = 167319 = 2 x 65536 + 36247. The high word must
  // be written as 2, or the frame would be cut to 36247 lines.
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  EXPECT_EQ(WritesSince1168(*cam, mark),
            Join1168({Pair1168(0x0056, 0), Pair1168(0x0057, 10), {{0x4000, 2}, {0x5000, (167309 + 10) & 0xFFFF}}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(WritesSince1168(*cam, mark), Join1168({Pair1168(0x0052, 160), Pair1168(0x0054, 0x0100)}));

  // A region at the full frame: aligned and grown, then its window with speed and exposure.
  const RoiRect r = d.AlignRoi({100, 3, 150, 100});
  ASSERT_EQ(r, (RoiRect{96, 2, 336, 242}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ApplyRoi(r), S_OK);
  const Writes1168 roi = WritesSince1168(*cam, mark);
  EXPECT_TRUE(Contains1168(roi, Join1168({Pair1168(0x02DC, 2 + 35), Pair1168(0x02DD, 2 + 240 + 50)})));
  // The region is 240 wide from column 96: 240 / 8 = 30 and 10 + 96 / 8 = 22. The top row 2 goes
  // into the sensor's rows, so 0xA800 stays 20. The line length is written again though it is
  // still 640.
  EXPECT_TRUE(Contains1168(roi, {{0xA200, 30}, {0xA400, 240}, {0xA600, 22}, {0xA800, 20}, {0x8000, 640}}));
  EXPECT_EQ(d.window_height(), 240u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_TRUE(Contains1168(WritesSince1168(*cam, mark), {{0x4000, 0}, {0x5000, 341}})) << "frame length 240 + 101";

  // The still switch to the binned crop: the sensor started there again.
  mark = cam->trace().Mark();
  // The binned crop gets the line length 600 of level 3, so the speed set earlier survives the
  // switch.
  ASSERT_EQ(d.SwitchStill(3, 1, 0), S_OK);
  const Writes1168 still = WritesSince1168(*cam, mark);
  EXPECT_TRUE(Contains1168(still, {{0x2000, 1}, {0x1200, 2}}));
  EXPECT_TRUE(Contains1168(still, {{0xA200, 320}, {0xA400, 1080}, {0xA600, 44}, {0xA800, 346}, {0x8000, 600}}));
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);

  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  // An exact comparison: the FPGA's output is stopped before the sensor is written, and nothing
  // else is sent.
  EXPECT_EQ(WritesSince1168(*cam, mark), Join1168({{{0x0A00, 0}}, Pair1168(0x0000, 0)}));
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// The sensor starts in its 8-bit bank and the depth change must fill the other one: the window
// rows move from 0x02xx to 0x01xx, with first row 34 and end row 3506 + 49 = 3555. Speed follows
// too, because the deep line length differs.
TEST_F(Model1168SimTest, TheDepthChangeRewritesTheFullModeInTheDeepBank) {
  CModel1168& d = Open(kRecord1168Usb2, "SIM-M1168-USB2", RowCModel1168());
  d.m_speed = 0;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The depth is derived from the pixel format, so the format has to be set before
  // SetHighBitDepth; the assertion after it confirms that deep() already sees the change.
  d.m_pixel_format = 2;  // RAW12
  ASSERT_TRUE(d.deep());
  // Marked after the start, so that the start's own writes cannot satisfy the searches below. At
  // 100 % gain the rewritten code would go from 160 to 288.
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  const Writes1168 w = WritesSince1168(*cam, mark);
  EXPECT_TRUE(Contains1168(w, {{0x1200, 4}}));
  EXPECT_TRUE(Contains1168(w, Join1168({Pair1168(0x002D, 0x1041), Pair1168(0x01CC, 0), Pair1168(0x02CC, 0)})));
  EXPECT_TRUE(Contains1168(w, Join1168({Pair1168(0x0118, 3534), Pair1168(0x011C, 3535)})));
  EXPECT_TRUE(Contains1168(w, Join1168({Pair1168(0x01DC, 34), Pair1168(0x01DD, 3506 + 49)})));
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(d.line_length(), 44400u) << "USB 2 deep level 0: twice 22200";
  EXPECT_EQ(Reg(0x8000), 44400u);
  // The gain is written again (its code now counts +3 dB).
  EXPECT_TRUE(std::any_of(w.begin(), w.end(), [](const auto& p) { return p.first == 0x1052; }));
}

// At 8 bits a pixel is one byte: 4640 x 3506 = 16267840, plus 4 makes 16267844. The buffer takes
// its size from the stream, so it has room for the extra bytes that the width and height passed to
// ReadFrame do not count.
TEST_F(Model1168SimTest, FramesAreTheWindowPlusFourBytesAndAStillReadsTwice) {
  CModel1168& d = Open(kRecord1168, "SIM-M1168", RowCModel1168());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  camsim::FrameStream stream(*cam);
  stream.Start();
  ASSERT_EQ(stream.FrameBytes(), size_t(4640) * 3506 + 4);
  std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
  PlbFrame live;
  live.data = buffer.data();
  ASSERT_EQ(d.ReadFrame(live, 4640, 3506, nullptr), 1);
  // Counted after the live frame, so the difference holds just the reads of the still.
  const size_t before = cam->trace().CountSince(0, camsim::OpKind::kFrame);
  PlbFrame still;
  still.data = buffer.data();
  still.still = true;
  ASSERT_EQ(d.ReadFrame(still, 4640, 3506, nullptr), 1);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kFrame) - before, 2u);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
