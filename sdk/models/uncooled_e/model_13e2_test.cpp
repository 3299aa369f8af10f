// Cameras 13E2 and 149D on their simulated cameras over every record: open (a wrong chip
// id times out), start in both modes in 8 bits and deep with counted frames stamped at
// the divisor of 120, the start tables as pairs or triples, bandwidth, a region, bin or
// skip in mode 1, software trigger with a count of 3 and continuous, the strobe, the
// sequencer, the still switch, stop, no unknown request; the revision thresholds of the
// frame memory's packing (513) and of the 149D camera's capability word (516) on both
// sides; a trigger change or cancel that fails never leaves the stream held.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/uncooled_sim_test.h"
#include "models/uncooled_e/model_13e2.h"

namespace ostrel::models::uncooled_e {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

struct Record13E2 {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record13E2& r, std::ostream* out) { *out << r.name; }

template <class Driver>
class Model13E2Test : public uncooled_a::testing::UncooledSimTest<Driver, Row13E2>,
                      public ::testing::WithParamInterface<Record13E2> {
 protected:
  // The camera with its revision word at `version`, opened.
  Driver& OpenAtRevision(const Row13E2& row, uint16_t version) {
    Driver& d = this->OpenWithVersion(GetParam().record, GetParam().model, row, version, 0xFE00);
    d.m_status = S_OK;
    d.PlbFirstOpen2();
    return d;
  }
  size_t Lists(size_t mark, uint8_t request) const { return this->Requests(mark, request); }

  void RunScenario(const Row13E2& row) {
    const Record13E2& p = GetParam();
    const bool triples = row.io.form == uncooled_a::IoListForm::kTriples;
    for (uint8_t m = 0; m < 2; ++m) {
      for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(m) << ", format " << int(format));
        const Mode13E2& size = kModes13E2[m];
        Driver& d = this->Open(p.record, p.model, row);
        const size_t mark = this->cam->trace().Mark();
        this->Started(d, m, format);
        // The start's tables as the row sends them: bulk triples (0x22) or pairs (0xDA).
        EXPECT_GE(Lists(mark, triples ? 0x22 : 0xDA), 4u);
        EXPECT_EQ(Lists(mark, triples ? 0xDA : 0x22), 0u);
        this->ExpectTheStartedWindow(size.width, size.height, format);
        EXPECT_EQ(this->Reg(0xEC32), 1u);
        EXPECT_EQ(d.base_line(), BaseLine13E2(p.usb3, m, format != 0));
        EXPECT_EQ(d.readout_lines(), 3018u);  // no exposure written yet
        this->ExpectFramesThenStop(d, size.width, size.height, format);  // the 120 MHz count over 120
      }
    }
    Driver& d = this->Started(this->Open(p.record, p.model, row), 0, 0);
    EXPECT_EQ(d.GetCaps() & 0x30000043u, 0x30000043u);
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    // Bandwidth: half the rate, twice the line.
    ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
    EXPECT_EQ(d.line_length(), BaseLine13E2(p.usb3, 0, false) * 2);
    ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
    // An exposure: the readout of 2964 lines, the frame minimum 2998.
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(d.readout_lines(), 2964u);
    EXPECT_EQ(d.min_frame(), 2998u);
    EXPECT_EQ(this->Reg(0xEC06) << 16 | this->Reg(0xEC10), 499850u);
    // A region: the sensor counts columns from the right edge.
    d.WriteRoiRegisters(d.AlignRoi(RoiRect{1024, 200, 2048, 400}));
    EXPECT_EQ(this->Reg(0x0800), 1024u / 4);
    EXPECT_EQ(this->Reg(0x0900), 208u);
    d.WriteRoiRegisters(RoiRect{0, 0, 0, 0});
    EXPECT_EQ(this->Reg(0x0800), 2848u / 4);
    // Software trigger with a count of 3, then continuous; the strobe through the I/O
    // part; the sequencer's gain one above the gain code.
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    EXPECT_EQ(this->Reg(0xEC00), 1u);
    size_t mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC03), Values{3});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC03), Values{0xFFFF});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
    ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
    EXPECT_EQ(this->Reg(0xEC1C) << 16 | this->Reg(0xEC1D), 5000u);
    ASSERT_EQ(d.SetSequencerMode(1), S_OK);
    ASSERT_EQ(d.SetSequencerGain(2, 200), S_OK);
    EXPECT_EQ(this->Reg(0xEC43), 61u);
    EXPECT_EQ(this->Reg(0xEC42), 0u);
    ASSERT_EQ(d.SetSequencerMode(0), S_OK);
    // Video again, stop, no unknown request; then a wrong chip id.
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    EXPECT_EQ(this->Reg(0xEC00), 0u);
    mark = this->cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(this->ValuesOf(mark, 0x1002), Values{0x0001});
    EXPECT_EQ(this->cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    this->Unplug();
    EXPECT_EQ(this->OpenWithChipId(p.record, p.model, row, 0x541A, 0xFF00), HRESULT(0x8007001F));
    EXPECT_TRUE(this->Writes(0).empty());
  }

  // The still switch: the sensor in standby around mode 1 and its window, running again
  // after (0x0000, then 0x1000), frames of the still's size; back to the full frame. The
  // 149D camera carries the exposure by the binning factor (a quarter when binning).
  void ExpectTheStillSwitch(Driver& d, uint32_t factor) {
    auto& t = *this;
    d.m_skip = 0;
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
    const uint32_t before = d.PlbGetExpoTime();
    ASSERT_EQ(d.SetExpoTimeInternal(before), S_OK);
    ASSERT_GE(before, 16u);
    const uint32_t ticks = t.Reg(0xEC06) << 16 | t.Reg(0xEC10);
    size_t mark = t.cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
    const Values sensor = t.ValuesOf(mark, 0x1002);
    ASSERT_GE(sensor.size(), 3u);
    EXPECT_EQ(sensor.front(), 0x0001u);
    EXPECT_EQ(Values(sensor.end() - 2, sensor.end()), (Values{0x0000, 0x1000}));
    EXPECT_EQ(t.Reg(0x0800), 1408u / 4);
    EXPECT_EQ(t.Reg(0x0900), 1408u);
    if (factor != 1) {
      EXPECT_EQ(t.Reg(0xEC06) << 16 | t.Reg(0xEC10), (before / factor - 3) * 50);
    } else {
      EXPECT_EQ(t.Reg(0xEC06) << 16 | t.Reg(0xEC10), ticks);
    }
    const std::vector<PlbFrame> frames = t.ReadFrames(d, 2, 1408, 1408, 1, t.buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
    EXPECT_EQ(t.Reg(0x0800), 2848u / 4);
    EXPECT_EQ(t.ReadFrames(d, 1, 2848, 2848, 1, t.buffer_, 68).size(), 1u);
    EXPECT_EQ(t.cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  }

  // Before the first start the frame minimum is the open's own (13E2 3018 lines, 149D
  // 2998; a start sets the mode's): the fastest frame rate offered, 742,500,000 /
  // (min x 546) in tenths, and the frame length an exposure writes without a frame rate
  // (bytes 0xD4-0xD6 of 0x1002).
  void ExpectTheOpensFrameMinimum(Driver& d, uint32_t min_frame, uint32_t max_rate, const Values& frame_bytes) {
    EXPECT_EQ(d.GetMaxFrameRate(), max_rate);
    ASSERT_EQ(d.SetPrecise(0), S_OK);
    const size_t mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    Values frame;
    for (const uint32_t word : this->ValuesOf(mark, 0x1002)) {
      if (word >> 8 >= 0xD4 && word >> 8 <= 0xD6) frame.push_back(word);
    }
    EXPECT_EQ(frame, frame_bytes);
    EXPECT_EQ(d.min_frame(), min_frame);
  }

  // A trigger cancel whose trigger switch is refused answers the failure and still
  // releases the stream (legacy step 0 then 3 on the 13E2 camera, Pause 1 then 0 on the
  // 149D camera); so does a trigger mode the family does not know.
  void ExpectTheStreamIsReleased(Driver& d, uint8_t request, uint32_t held, uint32_t released) {
    auto& t = *this;
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    camsim::Faults faults;
    faults.stall_request = d.row().io.form == uncooled_a::IoListForm::kTriples ? 0x22 : 0x0B;
    t.cam->SetFaults(faults);
    size_t mark = t.cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
    t.cam->SetFaults({});
    const auto holds = [&](size_t from) {
      Values out;
      for (const camsim::Op& op : t.cam->trace().Since(from, OpKind::kVendorRequest)) {
        if (op.request == request) out.push_back(op.wire_value);
      }
      return out;
    };
    EXPECT_EQ(holds(mark), (Values{held, released}));
    mark = t.cam->trace().Mark();
    d.m_trigger_mode = 7;
    d.SetTriggerMode(1);
    EXPECT_EQ(holds(mark), (Values{held, released}));
  }
};

using Model13E2DriverTest = Model13E2Test<CPid13E2>;
using Model149DDriverTest = Model13E2Test<CPid13E2>;

TEST_P(Model13E2DriverTest, FullScenario) { RunScenario(kRow13E2); }
TEST_P(Model149DDriverTest, FullScenario) { RunScenario(kRow149D); }

TEST_P(Model13E2DriverTest, BeforeTheFirstStartTheFrameMinimumIsTheOpensOwn) {
  ExpectTheOpensFrameMinimum(Open(GetParam().record, GetParam().model, kRow13E2), 3018, 450,
                             Values{0xD4CA, 0xD50B, 0xD600});
}
TEST_P(Model149DDriverTest, BeforeTheFirstStartTheFrameMinimumIsTheOpensOwn) {
  ExpectTheOpensFrameMinimum(Open(GetParam().record, GetParam().model, kRow149D), 2998, 453,
                             Values{0xD4B6, 0xD50B, 0xD600});
}

// Bin or skip in mode 1 by the pipeline's skip flag; mode 0 writes nothing but the region.
TEST_P(Model13E2DriverTest, BinOrSkipInTheReducedModeOnly) {
  CPid13E2& d = Started(Open(GetParam().record, GetParam().model, kRow13E2), 0, 0);
  size_t mark = cam->trace().Mark();
  d.m_skip = 1;
  ASSERT_EQ(d.SetBinSkipMode(1), S_OK);
  for (const uint32_t word : ValuesOf(mark, 0x1002)) EXPECT_NE(word >> 8, 0x3Cu);
  d.StopCamera();
  Unplug();
  struct Case {
    uint8_t skip;
    uint32_t word, crop_column;
  };
  // Skipping: the FPGA crops (x / 4 + 2); binning: the sensor does, column 1.
  for (const Case& c : {Case{1, 0x3C09, 2}, Case{0, 0x3C11, 1}}) {
    SCOPED_TRACE(int(c.skip));
    CPid13E2& r = Started(Open(GetParam().record, GetParam().model, kRow13E2), 1, 0);
    r.m_skip = c.skip;
    mark = cam->trace().Mark();
    ASSERT_EQ(r.SetBinSkipMode(c.skip), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x1002).front(), c.word);
    EXPECT_EQ(Reg(0x0A00), c.crop_column);
    EXPECT_EQ(ReadFrames(r, 1, 1408, 1408, 1, buffer_, 68).size(), 1u);
    r.StopCamera();
    Unplug();
  }
}

TEST_P(Model13E2DriverTest, TheStillSwitchKeepsTheExposure) {
  CPid13E2& d = Started(Open(GetParam().record, GetParam().model, kRow13E2), 0, 0);
  ExpectTheStillSwitch(d, 1);
}
TEST_P(Model149DDriverTest, TheStillSwitchCarriesTheExposureByTheBinningFactor) {
  CPid13E2& d = Started(Open(GetParam().record, GetParam().model, kRow149D), 0, 0);
  ExpectTheStillSwitch(d, 4);
}

// An odd line length goes to the sensor as it is and is kept even for the formulas:
// mode 1 over USB 2 writes 2827 (0xD80B, 0xD90B) and times with 2828.
TEST_P(Model13E2DriverTest, AnOddLineLengthIsWrittenOddAndKeptEven) {
  CPid13E2& d = Started(Open(GetParam().record, GetParam().model, kRow13E2), 1, 0);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  const uint32_t written = GetParam().usb3 ? 258 : 2827;
  const Values words = ValuesOf(mark, 0x1002);
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[1], 0xD800u | (written & 0xFF));
  EXPECT_EQ(words[2], 0xD900u | (written >> 8));
  EXPECT_EQ(d.line_length(), written + (written & 1));
}

// The frame memory packs per line below revision 513, whole frames from it; the 149D
// camera always in whole frames.
TEST_P(Model13E2DriverTest, WholeFramePackingFromRevision513) {
  struct Case {
    uint16_t version;
    uint32_t a, c;
  };
  for (const Case& c : {Case{512, 50 << 8 | 2, 3 * 2848}, Case{513, 4 << 8, 7921}}) {
    SCOPED_TRACE(c.version);
    CPid13E2& d = Started(OpenAtRevision(kRow13E2, c.version), 0, 0);
    EXPECT_EQ(Reg(0xB600), 62u);
    EXPECT_EQ(Reg(0x5A00), c.a);
    EXPECT_EQ(Reg(0x5C00), c.c);
    EXPECT_TRUE(ValuesOf(0, 0x5E00).empty());
    EXPECT_EQ(ReadFrames(d, 1, 2848, 2848, 1, buffer_, 68).size(), 1u);
    d.StopCamera();
    Unplug();
  }
}

// The 149D camera: whole frames at every revision; the sequence time stamp offered from
// revision 516 and written to 0x3E00.
TEST_P(Model149DDriverTest, RevisionThresholds) {
  struct Case {
    uint16_t version;
    bool stamp;
  };
  for (const Case& c : {Case{512, false}, Case{515, false}, Case{516, true}}) {
    SCOPED_TRACE(c.version);
    CPid13E2& d = Started(OpenAtRevision(kRow149D, c.version), 0, 0);
    EXPECT_EQ(Reg(0x5A00), 4u << 8);
    EXPECT_EQ(Reg(0x5C00), 7921u);
    EXPECT_EQ((d.GetCaps() & 0x40800000u) == 0x40800000u, c.stamp);
    ASSERT_EQ(d.SetModeSeqTimestamp(0x1234), S_OK);
    EXPECT_EQ(Reg(0x3E00), 0x34u);
    d.StopCamera();
    Unplug();
  }
}

// The 149D camera's exposure rewrites the strobe registers: a delay and duration set
// through the I/O part come back with every exposure change (the shutter's count-back
// from the delay, the duration) instead of the values of 0.
TEST_P(Model149DDriverTest, TheStrobeSurvivesExposureChanges) {
  CPid13E2& d = Started(Open(GetParam().record, GetParam().model, kRow149D), 0, 0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(20000), S_OK);
  const uint32_t from_zero = Reg(0xEC1C) << 16 | Reg(0xEC1D);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  ASSERT_EQ(d.SetStrobeDuration(1000), S_OK);
  const uint32_t delay = Reg(0xEC1C) << 16 | Reg(0xEC1D);
  EXPECT_EQ(delay, from_zero - 100 * 50);
  EXPECT_EQ(Reg(0xEC20) << 16 | Reg(0xEC21), 1000u * 50);
  for (const uint32_t t : {10000u, 20000u}) ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
  EXPECT_EQ(Reg(0xEC1C) << 16 | Reg(0xEC1D), delay);
  EXPECT_EQ(Reg(0xEC20) << 16 | Reg(0xEC21), 1000u * 50);
  EXPECT_EQ(d.strobe_delay(), 100u);
  EXPECT_EQ(d.strobe_duration(), 1000u);
  // In a trigger mode both are the times themselves, through the trigger switch's exposure too.
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0xEC1C) << 16 | Reg(0xEC1D), 100u * 50);
  EXPECT_EQ(Reg(0xEC20) << 16 | Reg(0xEC21), 1000u * 50);
}

TEST_P(Model13E2DriverTest, ARefusedCancelStillReleasesTheStream) {
  CPid13E2& d = Started(Open(GetParam().record, GetParam().model, kRow13E2), 0, 0);
  ExpectTheStreamIsReleased(d, 0x01, 0, 3);
}
TEST_P(Model149DDriverTest, ARefusedCancelStillReleasesTheStream) {
  CPid13E2& d = Started(Open(GetParam().record, GetParam().model, kRow149D), 0, 0);
  ExpectTheStreamIsReleased(d, 0x89, 1, 0);
}

// The thermometer: (raw - 51.784) x 160 / 21 tenths; a failed read is answered and leaves
// the caller's value.
TEST_P(Model13E2DriverTest, TheThermometerAnswersItsFailures) {
  CPid13E2& d = Started(Open(GetParam().record, GetParam().model, kRow13E2), 0, 0);
  cam->SetTemperatureEighths(200);  // 25 degrees
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, 250, 8);
  camsim::Faults faults;
  faults.stall_next = 4;
  cam->SetFaults(faults);
  tenths = 1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  cam->SetFaults({});
  EXPECT_EQ(tenths, 1234);
}

INSTANTIATE_TEST_SUITE_P(Records, Model13E2DriverTest,
                         ::testing::Values(Record13E2{"M13E2", 608, "SIM-M13E2", true},
                                           Record13E2{"M13E2_USB2", 609, "SIM-M13E2-USB2", false}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Records, Model149DDriverTest,
                         ::testing::Values(Record13E2{"M149D", 610, "SIM-M149D", true},
                                           Record13E2{"M149D_USB2", 611, "SIM-M149D-USB2", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
