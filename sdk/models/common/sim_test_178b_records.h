// Fixture of the 3072 x 2048 0x178B cameras' driver tests taken over their records (1408,
// 1223 and 1221): a record names its catalogue entry, simulated camera, row, link and FPGA
// version; the fixture opens and starts it, and holds the checks these cameras pass
// alike on both sides of version 1792 (the later registers).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "models/common/io_family_timing.h"
#include "models/common/model_1386_1408_test_support.h"
#include "models/common/model_1408.h"

namespace ostrel::models::uncooled_e::testing {

template <class Row>
struct Record178b {
  const char* name;
  size_t record;
  const char* model;
  const Row* row;
  bool usb3;
  uint16_t version;
};
template <class Row>
void PrintTo(const Record178b<Row>& r, std::ostream* out) {
  *out << r.name;
}

template <class Driver, class Row>
class Sim178bRecordTest : public Sim178bTest<Driver, Row>, public ::testing::WithParamInterface<Record178b<Row>> {
 protected:
  using Values = std::vector<uint32_t>;
  using Sim178bTest<Driver, Row>::cam;

  const Record178b<Row>& Param() const { return this->GetParam(); }
  bool Later() const { return Param().version >= kRevision1792; }
  Driver& OpenRecord() { return this->Open(Param().record, Param().model, *Param().row); }
  // Opened and started at `resolution` in pixel format `format`, bandwidth 100 %, precise 25.
  Driver& StartedAt(uint8_t resolution, uint8_t format) {
    Driver& d = OpenRecord();
    this->stream_ = this->Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.SetPrecise(25), S_OK);
    return d;
  }
  void ExpectExposureOnTheWire(const Driver& d, uint32_t t) {
    Sim178bTest<Driver, Row>::ExpectExposureOnTheWire(d, t, Param().version);
  }
  // After a start: the line length of `base` at 100 %, the transfer word, the minimum
  // frame of the readout, the exposure on the wire, stamped frames of the window, the stop.
  void ExpectTheStartedLineFramesAndStop(Driver& d, uint32_t base, bool binned, bool deep) {
    EXPECT_EQ(d.line_length(), LineLengthFor(base, 100));
    EXPECT_EQ(this->Reg(0x8000), d.line_length());
    EXPECT_EQ(this->Reg(0xEC28), TransferWord1408(Param().usb3, deep));
    EXPECT_EQ(d.min_frame(), binned ? 2200u : 2128u);
    ExpectExposureOnTheWire(d, d.PlbGetExpoTime());
    this->ExpectStampedFrames(d, binned ? 1536 : 3072, binned ? 1024 : 2048, deep ? 2 : 1);
    this->ExpectTheStopAndUnplug(d);
  }
  // In software trigger, three frames: the count (below 1792 the exposure again with the
  // burst time of three frames), one pulse, three frames read.
  void ExpectACountOfThreeWithOnePulse(Driver& d) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC03), Values{3});
    EXPECT_EQ(d.m_burst_count, 3);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC06).empty(), Later());
    if (!Later()) {
      EXPECT_EQ(this->Period(), uint64_t(d.line_length()) * (3 * this->Pair(0x4000, 0x5000) + 2128));
    }
    EXPECT_EQ(this->ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
    EXPECT_EQ(this->ReadFrames(d, 3, 3072, 2048, 1, this->buffer_, 68).size(), 3u);
  }
  // The sequencer: its mode, step 1 at 1000 us with gain `gain` as the code `code`.
  void ExpectASequencerStep(Driver& d, uint16_t gain, uint32_t code) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSequencerMode(1), S_OK);
    ASSERT_EQ(d.SetSequencerExpoTime(1, 1000), S_OK);
    ASSERT_EQ(d.SetSequencerGain(1, gain), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC50), Values{1});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC52), (Values{1, 1}));
    EXPECT_EQ(this->Engine(0xEC41, 0xEC42), 27000u);
    EXPECT_EQ(this->Reg(0xEC53), code);
  }
  // Video again after the sequencer: the output free running, the trigger off; from 1792
  // the mixed trigger and the sequencer off and the exposure again; frames and the strobe.
  void ExpectVideoAgainAfterTheSequencer(Driver& d) {
    const size_t mark = this->ExpectVideoAgain(d);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC30), Later() ? Values{0} : Values{});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC50), Later() ? Values{0} : Values{});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC06).empty(), !Later());
    this->ExpectOneLegacyHold(mark);
    this->ExpectStampedFrames(d, 3072, 2048, 1);
    this->ExpectTheIoLinesAndTheStrobeOnTheClock(d, 27);
  }
};

}  // namespace ostrel::models::uncooled_e::testing
