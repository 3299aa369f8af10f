// Golden traces of the 0x183A cameras per model and record (USB 3 and USB 2). The
// speed-level cameras (Ua23 M11DE, Ua24 M1110, Ua36 M114E): open; starts at every
// resolution at 8 bits and deep; exposures from 0 us to past the frame; gains; the three
// speeds and one past them; a region and the whole frame; the depth switch both ways;
// the still switch to index 2 and back; on Ua36 the trigger-mode switch,
// a trigger of 3, fan and black level; stop; close. The frame-memory camera (Ua01 M14FB):
// open; starts at every resolution and depth; exposures at precise 0 and 20; gains;
// bandwidths; a region; realtime mode; the depth switch; the still switch; focus and
// motors; stop; close. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/uncooled_a/chip_183a.h"
#include "models/uncooled_a/chip_183a_frame_memory.h"

namespace ostrel::models::uncooled_a {
namespace {

// Starts at every resolution at 8 bits and deep, each followed by a stop.
template <class Driver>
void StartsAndStops(Driver& d, group2::GoldenSections& g, uint8_t resolutions) {
  for (uint8_t index = 0; index < resolutions; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      d.m_pixel_format = format;
      (void)d.StartCamera(index);
      g.Section("start at index " + std::to_string(index) + (format == 0 ? ", 8 bits" : ", deep"));
      d.StopCamera();
      g.Section("stop");
    }
  }
  d.m_pixel_format = 0;
  (void)d.StartCamera(0);
  g.Skip();
}

// The whole frame, the depth switch both ways, the still switch to index 2 and back.
template <class Driver>
void WholeFrameDepthAndStill(Driver& d, group2::GoldenSections& g) {
  d.WriteRoiRegisters({0, 0, 0, 0});
  g.Section("whole frame");
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  g.Section("deep samples");
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  g.Section("8-bit samples");
  (void)d.SwitchStill(2, 1, 0);
  g.Section("still switch to index 2");
  (void)d.SwitchStill(0, 0, 0);
  g.Section("back to the full resolution");
}

struct Record183a : group2::GoldenRecord {
  const Row183a* row;
};

const Record183a kRecords[] = {
    {{"ua23_m11de", 318, "SIM-M11DE"}, &kUa23}, {{"ua23_m11de_usb2", 319, "SIM-M11DE-USB2"}, &kUa23},
    {{"ua24_m1110", 320, "SIM-M1110"}, &kUa24}, {{"ua24_m1110_usb2", 321, "SIM-M1110-USB2"}, &kUa24},
    {{"ua36_m114e", 432, "SIM-M114E"}, &kUa36}, {{"ua36_m114e_usb2", 433, "SIM-M114E-USB2"}, &kUa36},
};

class Chip183aGoldenTraceTest : public ostrel::testing::DriverSimTest<CUa183a, Row183a>,
                                public ::testing::WithParamInterface<Record183a> {
 protected:
  std::string Scenarios(const Record183a& r) {
    CUa183a& d = Open(r.record, r.model, *r.row);
    const bool ua23 = r.row->model == Model183a::kUa23, ua36 = r.row->model == Model183a::kUa36;
    group2::GoldenSections g(*cam);
    g.Section("open");
    StartsAndStops(d, g, Models().at(r.record)->info.preview);
    for (const uint32_t t : {0u, 3u, 100u, 10000u, 2000000u}) {
      (void)d.SetExpoTimeInternal(t);
      g.Section("exposure " + std::to_string(t) + " us");
    }
    for (const uint16_t gain : {uint16_t(100), uint16_t(300), uint16_t(1600)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    d.WriteRoiRegisters(d.AlignRoi({100, 300, 500, 700}));
    g.Section(ua23 ? "region in the full resolution" : "region (the whole window stays)");
    WholeFrameDepthAndStill(d, g);
    if (ua36) {
      d.m_trigger_mode = 1;
      d.SetTriggerMode(0);
      g.Section("trigger mode");
      (void)d.SoftwareTrigger(3);
      g.Section("trigger of 3");
      d.m_trigger_mode = 0;
      d.SetTriggerMode(1);
      g.Section("video mode");
      (void)d.SetFanSpeed(0);
      (void)d.SetFanSpeed(1);
      g.Section("fan off and on");
      (void)d.SetBlackLevel(40);
      g.Section("black level 40");
    }
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    g.Section("version word");
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Chip183aGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip183aGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record183a>);

const group2::GoldenRecord kMemoryRecords[] = {{"ua01_m14fb", 275, "SIM-M14FB"},
                                               {"ua01_m14fb_usb2", 276, "SIM-M14FB-USB2"}};

class Chip183aMemoryGoldenTraceTest : public ostrel::testing::DriverSimTest<CUa01, Row183aMemory>,
                                      public ::testing::WithParamInterface<group2::GoldenRecord> {
 protected:
  std::string Scenarios(const group2::GoldenRecord& r) {
    CUa01& d = Open(r.record, r.model, kUa01);
    group2::GoldenSections g(*cam);
    g.Section("open");
    StartsAndStops(d, g, 3);
    for (const uint32_t precise : {0u, 20u}) {
      d.m_precise = precise;
      for (const uint32_t t : {0u, 10000u, 2000000u}) {
        (void)d.SetExpoTimeInternal(t);
        g.Section("exposure " + std::to_string(t) + " us at precise " + std::to_string(precise));
      }
    }
    d.m_precise = 0;
    for (const uint16_t gain : {uint16_t(100), uint16_t(300)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    for (const uint8_t percent : {uint8_t(100), uint8_t(33), uint8_t(1)}) {
      (void)d.SetBandwidth(percent, false);
      g.Section("bandwidth " + std::to_string(percent) + " %");
    }
    (void)d.SetBandwidth(100, false);
    g.Skip();
    d.WriteRoiRegisters(d.AlignRoi({1000, 1000, 1100, 1020}));
    g.Section("region");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    WholeFrameDepthAndStill(d, g);
    for (const int32_t value : {1, 0, 5}) {
      (void)d.SetFocusPos(value);
      g.Section("focus " + std::to_string(value));
    }
    (void)d.SetMotorNumber(3);
    (void)d.SetMotorPos(2 << 16 | 100);
    g.Section("motors");
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Chip183aMemoryGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip183aMemoryGoldenTraceTest, ::testing::ValuesIn(kMemoryRecords),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::uncooled_a
