// Golden traces of the HDR 2048 x 2048 camera per record: the cooled scenarios at both
// resolutions and depths (each start with its EEPROM calibration and the ADC trained for
// the format's class, twice where the class is switched), conversion gains, exposures
// from 1 us to past the frame and 10 s, gains across the step ranges, the four speed
// levels, a region at the right edge on 16 columns and the full frame, depth and real
// time, the sequencer, the trigger engine's modes and counts (the stop with the stream
// paused), cooling with the heater, stop, close; then the camera's own: format changes
// between the ADC classes and into an HDR format, low noise, the global reset, the HDR
// k/b and gain pair. Compared with the reviewed copies under golden/.
#include "models/common/group_c_golden.h"
#include "models/cooled_d/family_2048_golden_test.h"
#include "models/cooled_d/hdr_2048.h"

namespace ostrel::models::cooled_d {
namespace {

using cooled_c::testing::GoldenRecord;

cooled_a::testing::CooledGoldenPlan Plan() { return testing::GoldenPlan2048({1, 1000, 100000, 10000000}, {100, 250, 1700, 2100}); }

// Format changes between the classes, low noise, the global reset and the HDR words.
void OwnSections(CCooledD07& d, cooled_a::testing::GoldenSections& g) {
  struct Change {
    uint8_t from, to;
    const char* name;
  };
  for (const Change& c : {Change{kFormatRaw8, kFormatRaw12, "RAW8 to RAW12"}, Change{kFormatRaw12, kFormatRaw11, "RAW12 to RAW11"},
                          Change{kFormatRaw11, kFormatRaw8, "RAW11 to RAW8"}, Change{kFormatRaw8, kFormatHdr12, "RAW8 to HDR12HL"},
                          Change{kFormatHdr12, kFormatHdr11, "HDR12HL to HDR11HL"}, Change{kFormatHdr11, kFormatRaw12, "HDR11HL to RAW12"}}) {
    d.m_pixel_format = c.to;
    d.SetPixelFormat(c.from);
    g.Section(std::string("format ") + c.name);
  }
  (void)d.SetLowNoiseInternal(1);
  g.Section("low noise in the 12-bit class");
  d.m_global_reset = 1;
  (void)d.SetGlobalReset(1);
  g.Section("global reset on");
  d.m_global_reset = 0;
  (void)d.SetGlobalReset(0);
  g.Section("global reset off");
  (void)d.SetHdrKb(100, 30);
  g.Section("HDR k 100, b 30");
  (void)d.SetHdrGain(250, 1700);
  g.Section("HDR gains 250 % and 1700 %");
  d.m_pixel_format = kFormatRaw11;
  d.SetPixelFormat(kFormatRaw12);
  (void)d.SetGlobalReset(1);
  g.Section("RAW11: global reset refused");
}

const GoldenRecord kRecords[] = {
    {"d07_m14a5", 668, "SIM-M14A5"},
    {"d07_m14a5_usb2", 669, "SIM-M14A5-USB2"},
};

using Hdr2048GoldenTraceTest = cooled_c::testing::GroupCGoldenTest<CCooledD07, FamilyRow>;

TEST_P(Hdr2048GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file,
                                Scenarios(kD07, Plan(), false, true, true, {}, OwnSections));
}

INSTANTIATE_TEST_SUITE_P(Records, Hdr2048GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         cooled_c::testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_d
