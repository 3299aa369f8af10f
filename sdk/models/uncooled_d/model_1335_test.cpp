// Camera 1335: camera 12A7's class over its own row, whose tables reach the camera row by row.
// The row against 12A7's (the same open, clocks, trailer and I/O block under its own ids; the
// start-up's black level 0x5800; the start that does not look at the kept source's write),
// then the driver on its simulated camera over both records: open on chip id 0x249B (a wrong
// one refused), start in 8 bits and deep with every table row by row and stamped frames,
// exposure and gain still in one bulk request each, a region's window row by row, the
// seven trigger rows one by one with the 10 ms pause before 0xEC00 = 1, counts, cancel,
// continuous, strobe, the sequencer's rows, a start in trigger mode, and a failing
// start-table row that ends the start-up with the rows after it unwritten.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/model_14e5.h"
#include "models/common/cud17_bodies.h"
#include "models/common/sim_test_1920_records.h"
#include "models/uncooled_d/model_1335.h"

namespace ostrel::models::uncooled_d {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Values;

TEST(Model1335Row, IsCamera12A7sRowUnderItsOwnIdsWrittenRowByRow) {
  const Row12A7& r = RowCPid1335();
  const Row12A7& a7 = RowCPid12A7();
  EXPECT_EQ(r.frame.label, "CPid1335");
  EXPECT_EQ(r.frame.subsystem, 40);
  EXPECT_EQ(r.frame.pids[0], 0x1335);
  EXPECT_EQ(r.frame.pids[1], 0x1336);
  EXPECT_EQ(r.frame.chip_id, 0x249B);
  EXPECT_EQ(r.frame.open, a7.frame.open);  // OpenUSB249B: chip id at 0xFFFF, revision clocks
  EXPECT_EQ(r.frame.trailer.data(), a7.frame.trailer.data());
  EXPECT_EQ(r.frame.io_clock, 49.005);
  EXPECT_EQ(r.frame.caps, kCaps12A7);
  EXPECT_EQ(r.frame.stop_form, a7.frame.stop_form);  // 0x1002 = 0x0001, 10 ms
  EXPECT_EQ(r.io.ticks_per_us, a7.io.ticks_per_us);
  EXPECT_EQ(r.writes, WriteForm1920::kRowByRow);
  EXPECT_EQ(a7.writes, WriteForm1920::kBulk);
  // The start-up's run rows: black level 0x5800 where 12A7 writes 0x5810; the start differs
  // from 12A7's only in not looking at the kept source's write.
  const std::span<const Step> up = StartUpSteps1335();
  ASSERT_FALSE(up.empty());
  ASSERT_EQ(up.back().kind, StepKind::kHostPairs);
  EXPECT_EQ(up.back().table.front().reg, 0x1004);
  EXPECT_EQ(up.back().table.front().value, 0x5800);
  EXPECT_EQ(RunList12A7().triples().front().value, 0x5810);
  const std::span<const Step> start = StartSteps1335(), shared = StartSteps1920();
  ASSERT_EQ(start.size(), shared.size());
  for (size_t i = 0; i < start.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(start[i].kind, shared[i].kind);
    EXPECT_EQ(start[i].id, shared[i].id);
    const bool kept_source = start[i].kind == StepKind::kBody && start[i].id == kBodyStoredSource1920;
    EXPECT_EQ(start[i].fail, kept_source ? OnFail::kIgnore : shared[i].fail);
  }
}

// ---- Driver ---------------------------------------------------------------------------------------

using Record1335 = testing::Record1920<Row12A7>;

const Record1335 kRecords1335[] = {{"M1335", 805, "SIM-M1335", &RowCPid1335(), true},
                                   {"M1335_USB2", 806, "SIM-M1335-USB2", &RowCPid1335(), false}};

class Model1335DriverTest : public testing::FpgaTimed1920RecordTest<CPid1335, Row12A7> {
 protected:
  // The register writes since `mark` as they were sent (a sensor row through the page window
  // as 0x1000 + page, offset << 8 | data), with their virtual times in ms.
  struct Row {
    uint32_t reg, value;
    uint64_t ms;
  };
  std::vector<Row> SentSince(size_t mark) const {
    std::vector<Row> out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.space == camsim::Space::kSensor) {
        out.push_back({0x1000 + (op.address >> 8), (op.address & 0xFF) << 8 | op.value, op.time_ns / 1000000});
      } else if (op.space == camsim::Space::kRegister) {
        out.push_back({op.address, op.value, op.time_ns / 1000000});
      }
    }
    return out;
  }
};

TEST_P(Model1335DriverTest, OpensOnItsChipIdOnly) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M1335"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid1335& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.GetCaps() & kCaps12A7, kCaps12A7);
  EXPECT_EQ(d.line_length(), 1302u);
  EXPECT_EQ(d.vmax_min(), 1254u);
  EXPECT_EQ(d.m_clock_factor, 49.005);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid1335(), 0x249C, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1335DriverTest, StartsRowByRowInBothDepthsWithStampedFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format == 2;
    CPid1335& d = Started(OpenRecord(), 0, format);
    // No bulk request in the start: the 34-row table, the readout rows and the 13 window
    // rows all went one by one.
    EXPECT_EQ(Requests(0, 0xDA), 0u);
    EXPECT_EQ(Requests(0, 0x22), 0u);
    EXPECT_EQ(SensorValues(0, 0x0200), (Values{1, 0}));  // standby, then run
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(Sensor(0x0205), 0x20u);  // the start table's first row
    EXPECT_EQ(Sensor(0x0831), 0x10u);  // and its last
    EXPECT_EQ(ValuesOf(0, 0x2000), Values{0});
    EXPECT_EQ(Sensor(0x02A5), 0x08u);
    EXPECT_EQ(SensorValues(0, 0x0458), Values{0x00});  // the black level's start value
    EXPECT_EQ(Reg(0xA200), 480u);
    EXPECT_EQ(Reg(0xA400), 1200u);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(Reg(0xEE00), 1u);
    // 12A7's arithmetic: the line length at 100 %, the exposure in one bulk request.
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.line_length(), GetParam().usb3 ? 1302u : 2790u * (deep ? 2 : 1));
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(Requests(mark, 0xDA), 1u);
    const uncooled_c::Exposure14E5 e = ExposureOf17({.time_us = 10000,
                                                      .line_length = d.line_length(),
                                                      .precise = d.m_precise,
                                                      .vmax_min = d.vmax_min(),
                                                      .io_clock = 49.005});
    EXPECT_EQ(FrameLength(), e.vmax);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0404), Values{200});
    EXPECT_EQ(Requests(mark, 0xDA), 1u);
    ExpectStampedFramesAndTheStop(d, 3, deep);
  }
}

// A region's 13 window rows go one by one; the horizontal start counts from the right edge.
TEST_P(Model1335DriverTest, ARegionsWindowGoesRowByRow) {
  CPid1335& d = Started(OpenRecord(), 0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({16, 0, 272, 32}));
  EXPECT_EQ(Requests(mark, 0xDA), 1u);  // only the exposure the bandwidth applies again
  EXPECT_EQ(Sensor(0x0301) | Sensor(0x0302) << 8, 1648u);
  EXPECT_EQ(Reg(0xA200), 64u);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(d.vmax_min(), 86u);
  EXPECT_EQ(ReadFrames(d, 1, 256, 32, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(d.window_width(), 1920u);
}

// Software trigger: the seven rows one by one, the pause of 10 ms before 0xEC00 = 1.
TEST_P(Model1335DriverTest, TheTriggerRowsGoOneByOneWithThePauseBeforeTheTriggerRegister) {
  CPid1335& d = Started(OpenRecord(), 0);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  const std::vector<Row> sent = SentSince(mark);
  const std::array<std::array<uint32_t, 2>, 6> rows = {
      {{0x1002, 0x0001}, {0x1002, 0x0C01}, {0x1002, 0x1301}, {0x1002, 0x0C00}, {0x1002, 0x0000}, {0xEC00, 1}}};
  size_t at = 0;
  while (at < sent.size() && !(sent[at].reg == rows[0][0] && sent[at].value == rows[0][1])) ++at;
  ASSERT_LE(at + rows.size(), sent.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sent[at + i].reg, rows[i][0]);
    EXPECT_EQ(sent[at + i].value, rows[i][1]);
  }
  EXPECT_GE(sent[at + 5].ms - sent[at + 4].ms, 10u);
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  // A count of 3 with the pulse row by row; continuous leaves trigger mode; the cancel.
  ExpectACountOfThree(d, 0xDA, 0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0213), Values{0});
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  mark = ExpectTheCancel(d);
  EXPECT_EQ(SensorValues(mark, 0x0213), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  // Strobe at the I/O clock; the sequencer's rows one by one.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 4900u);
  mark = cam->trace().Mark();
  ExpectTheSequencerStep(d, 1, 0xEC41, 0xEC42, 0xEC40, 979413);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  ExpectVideoAgain(d);
  ExpectAFrameAndNoUnknownRequest(d);
}

// A start in a trigger mode: the trigger rows for 1, the software source, the 100 us frame,
// the pulse row by row, exposure and gain, the kept source, the flush, 0xEE00.
TEST_P(Model1335DriverTest, AStartInTriggerModeFiresOneShortFrameFirst) {
  CPid1335& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  Started(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), (Values{5, 1}));
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(0, 0xEC06).front(), 4214u);  // the 100 us exposure first: 86 x 49.005
  EXPECT_EQ(Reg(0xEE00), 1u);
}

// A failing row in the middle of the start table ends the start-up with that row's result;
// the rows after it, the window and the run rows are not written.
TEST_P(Model1335DriverTest, AFailingStartTableRowEndsTheStartUp) {
  CPid1335& d = Started(OpenRecord(), 0);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = 6 + 10;  // standby, four clock rows, the depth word, ten table rows
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_EQ(SensorValues(mark, 0x0205), Values{0x20});  // the table's first row went out
  EXPECT_TRUE(SensorValues(mark, 0x0831).empty());      // its last did not
  EXPECT_EQ(SentSince(mark).size(), 16u);
  EXPECT_TRUE(ValuesOf(mark, 0xA200).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1335DriverTest, ::testing::ValuesIn(kRecords1335),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
