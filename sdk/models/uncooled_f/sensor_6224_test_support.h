// What the tests of cameras 1316 and 1293 share: both run the 6224 x 4168 sensor on the
// register-pair FPGA through the group-2 pair-register driver's bodies, so the exposure's
// eleven pairs read back the same way and the trigger, reload, cancel, burst count,
// frame-rate and still checks hold for both records of either camera.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/cm2811_driver.h"
#include "models/common/trace_sim_test.h"
#include "models/common/pair_board_sim_test.h"
#include "models/common/io_series_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f::testing {

// The exposure's words as the camera reads them back from its 11 pairs (the boards'
// common read-back).
using group2::testing::ExposureWords;
inline ExposureWords WordsOf(const group2::Cm2811Exposure& e) { return group2::testing::ExposureWordsOf(e.list); }

// The gain's six sensor rows: the code in both register pairs (0x30 / 0x31, 0x32 / 0x33),
// then the conversion-gain and range words as they stand.
inline std::vector<std::pair<uint32_t, uint32_t>> GainRows(uint16_t code, uint16_t cg_word, uint16_t range) {
  return {{0x1000, 0x3000u | (code & 0xFF)}, {0x1000, 0x3100u | (code >> 8)},
          {0x1000, 0x3200u | (code & 0xFF)}, {0x1000, 0x3300u | (code >> 8)},
          {0x1000, cg_word},                 {0x1000, range}};
}

struct Record6224 {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
  uint32_t line8, line_deep;  // line length at 100 % of readout 0
  uint16_t transfer8;
  uint32_t precise;  // a frame rate inside the record's bounds
};
inline void PrintTo(const Record6224& r, std::ostream* out) {
  *out << r.name;
}

template <class Driver, const group2::Cm2811Row& (*kRow)()>
class Sensor6224SimTest : public group2::testing::PairBoardSimTest<Driver, group2::Cm2811Row>,
                          public ::testing::WithParamInterface<Record6224> {
 protected:
  using Board = group2::testing::PairBoardSimTest<Driver, group2::Cm2811Row>;
  using Board::buffer_;
  using Board::FrameLength;
  using Board::Pair;
  using Board::Start;
  using Board::stream_;
  using WriteList = group2::testing::WriteList;
  using Write = std::pair<uint32_t, uint32_t>;

  Driver& OpenRecord() { return this->Open(GetParam().record, GetParam().model, kRow()); }
  // ---- Checks both cameras pass ------------------------------------------------------------

  // The bounds at the full window, bandwidth 50 % doubling the line length, and the frame
  // length of a precise frame rate (at least the shortest frame, even).
  void ExpectFrameRateBoundsAndBandwidth(Driver& d) {
    const Record6224& r = GetParam();
    Start(d, 0);
    EXPECT_EQ(this->Reg(0x8000), r.line8);
    EXPECT_EQ(this->Reg(0xEC28), r.transfer8);
    EXPECT_EQ(d.GetMaxFrameRate(), 720000000u / (4224 * r.line8));
    EXPECT_EQ(d.GetMinFrameRate(), 720000000u / (r.line8 * 32764) + 1);
    ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
    EXPECT_EQ(this->Reg(0x8000), std::min(2 * r.line8, 0xFFFEu));
    ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
    ASSERT_EQ(d.SetExpoTime(1000), S_OK);
    ASSERT_EQ(d.SetPrecise(r.precise), S_OK);
    const uint32_t vmax = std::max<uint32_t>(720000000u / (r.precise * r.line8), 4224);
    EXPECT_EQ(FrameLength(), vmax + (vmax & 1));
  }

  // Software trigger: count 3 with its burst time and one pulse, three frames; an external
  // source arms a count without a pulse; 0xFFFF leaves trigger mode; strobe in 72 MHz
  // ticks; video mode again; no unknown request.
  void ExpectTriggerCountThreeStrobeAndVideoAgain(Driver& d) {
    Start(d, 0);
    stream_ = this->Stream();
    ASSERT_EQ(d.StartSensor(), S_OK);
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    EXPECT_EQ(this->Reg(0xEC00), 1u);
    EXPECT_EQ(this->Reg(0xEC01), 5u);
    EXPECT_EQ(this->Reg(0x0A00), 0u);
    const size_t before = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(this->Reg(0xEC03), 3u);
    const uint64_t t =
        uint64_t(this->Reg(0xEC24)) << 32 | uint64_t(this->Reg(0xEC29)) << 16 | this->Reg(0xEC25);
    EXPECT_EQ(t, (3ull * FrameLength() + 4224) * GetParam().line8);
    const WriteList w = this->Writes(before);
    ASSERT_GE(w.size(), 3u);
    EXPECT_EQ(WriteList(w.end() - 3, w.end()), (WriteList{{0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
    this->ReadFrames(d, 3, 6224, 4168, 1, buffer_);
    win::SleepMs(2000);
    EXPECT_EQ(this->cam->trace().Since(before, camsim::OpKind::kFrame).size(), 3u);
    d.m_trigger_source = 2;
    const size_t external = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
    EXPECT_EQ(this->Reg(0xEC03), 5u);
    for (const auto& [reg, value] : this->Writes(external)) EXPECT_NE(reg, 0xEC0Au);
    this->ExpectTriggerOffStrobeAndVideoAgain(d);
  }

  // A start in a trigger mode arms the trigger with the kept source before the stream
  // starts; reload pulses 0xB400 there, and only clears it in video mode.
  void ExpectTriggerStartArmsAndReloadPulses(Driver& d) {
    d.m_trigger_mode = 2;
    d.m_trigger_source = 1;
    Start(d, 0);
    const size_t mark = this->cam->trace().Mark();
    ASSERT_EQ(d.StartSensor(), S_OK);
    WriteList gate;
    for (const auto& w : this->Writes(mark)) {
      if (w.first == 0x0A00 || w.first == 0xEC00 || w.first == 0xEC01 || w.first == 0xEE00)
        gate.push_back(w);
    }
    EXPECT_EQ(gate, (WriteList{{0x0A00, 0}, {0xEC00, 1}, {0xEC01, 1}, {0xEE00, 1}}));
    size_t reload = this->cam->trace().Mark();
    ASSERT_EQ(d.ReloadSensor(), S_OK);
    EXPECT_EQ(this->Writes(reload), (WriteList{{0xB400, 0}, {0xB400, 1}}));
    d.m_trigger_mode = 0;
    reload = this->cam->trace().Mark();
    ASSERT_EQ(d.ReloadSensor(), S_OK);
    EXPECT_EQ(this->Writes(reload), (WriteList{{0xB400, 0}}));
  }

  // The still switch: the gate closed, the flush, the still readout's table and window,
  // the frame timing at the still's fastest rate with the stored rate put back, the gate
  // open; back at readout 0 the stored rate applied again.
  void ExpectStillSwitchAndBack(Driver& d) {
    const ModelRecord& model = *Models().at(GetParam().record);
    Start(d, 0);
    ASSERT_EQ(d.SetExpoTime(1000), S_OK);
    ASSERT_EQ(d.SetPrecise(GetParam().precise), S_OK);
    const uint32_t stored_frame = FrameLength();
    for (const uint8_t still : {uint8_t(1), uint8_t(2)}) {
      SCOPED_TRACE(int(still));
      const size_t mark = this->cam->trace().Mark();
      ASSERT_EQ(d.SwitchStill(still, 1, 0), S_OK);
      const WriteList w = this->Writes(mark);
      ASSERT_GE(w.size(), 4u);
      EXPECT_EQ(WriteList(w.begin(), w.begin() + 4),
                (WriteList{{0x0A00, 0}, {0xB200, 1}, {0xB200, 0}, {0x2000, still + 1u}}));
      EXPECT_EQ(w.back(), (Write{0x0A00, 0xFFFF}));
      EXPECT_EQ(this->Reg(0xA200) * 4, model.restab[still].width);
      EXPECT_EQ(this->Reg(0xA400), model.restab[still].height);
      const uint32_t fastest = 720000000u / (d.GetMaxFrameRate() * this->Reg(0x8000));
      const uint32_t want = std::max(fastest, model.restab[still].height + 56);
      EXPECT_EQ(FrameLength(), want + (want & 1));
      EXPECT_EQ(d.m_precise, GetParam().precise);  // put back, not applied
      ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
      EXPECT_EQ(this->Reg(0xA200) * 4, 6224u);
      EXPECT_EQ(FrameLength(), stored_frame);
    }
  }

  // Trigger count 0 halts the stream with legacy step 0 and resumes it with step 3 on
  // every way out: with the flush refused the failure is the answer and step 3 is sent.
  void ExpectCancelWithARefusedFlushResumes(Driver& d) {
    d.m_trigger_mode = 1;
    Start(d, 0);
    this->ExpectACancelWhoseFlushFailsStillResumesTheStream(d);
  }

  // Regions on 16 columns and 4 rows (2 at readout 2), at least 32 x 32, grown toward the
  // larger margin; all zero the readout's full frame.
  void ExpectAlignedRegions(Driver& d) {
    const struct {
      uint8_t index;
      RoiRect in, out;
    } cases[] = {
        {0, {0, 0, 0, 0}, {0, 0, 6224, 4168}},
        {1, {0, 0, 0, 0}, {0, 0, 3104, 2084}},
        {0, {0, 0, 8, 8}, {0, 0, 32, 32}},
        {0, {100, 101, 110, 110}, {96, 100, 128, 132}},
        {0, {17, 7, 100, 61}, {16, 4, 112, 64}},
        {1, {17, 7, 100, 61}, {16, 4, 112, 64}},
        {2, {17, 7, 100, 61}, {16, 6, 112, 62}},
        {2, {2050, 1380, 2060, 1384}, {2032, 1352, 2064, 1384}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << "index " << int(c.index) << " {" << c.in.left << ", " << c.in.top << ", "
                   << c.in.right << ", " << c.in.bottom << "}");
      Start(d, c.index);
      EXPECT_EQ(d.AlignRoi(c.in), c.out);
    }
  }

  void ExpectBurstCountZeroRefused(Driver& d) {
    Start(d, 0);
    this->ExpectBurstCountZeroRefusedWithNothingWritten(d);
  }
};

}  // namespace ostrel::models::uncooled_f::testing
