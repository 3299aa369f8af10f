// Fixture of the cooled driver tests on simulated cameras that carry the second cooler
// generation: the trace queries of the group-3 fixture plus the cooler, fan, heater and
// thermometer checks every such class passes the same way.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "models/common/group3_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a::testing {

using group3::testing::SimRecord;
using group3::testing::WriteList;

// One register read is two read requests on the wire (the second answers).
inline constexpr size_t kRequestsPerRead = 2;

template <class Driver, class Row>
class CooledSimTest : public group3::testing::Group3SimTest<Driver, Row> {
 protected:
  using Base = group3::testing::Group3SimTest<Driver, Row>;
  using Base::cam;
  using Base::Reg;
  using Base::sim;
  using Base::Writes;

  // Frames read into the fixture's buffer sized for a trailer of `trailer` bytes.
  std::vector<PlbFrame> ReadFramesWithTrailer(Driver& d, size_t count, uint32_t width, uint32_t height,
                                              uint32_t bytes, uint32_t trailer) {
    return group2::testing::Group2SimTest<Driver, Row>::ReadFrames(d, count, width, height, bytes, this->buffer,
                                                                     trailer);
  }

  // Three frames of w x h with `bytes` a sample and a `trailer`-byte trailer read
  // since `mark`: consecutive sequence numbers, rising time stamps (`period_us` apart
  // when given), every read the frame's size.
  std::vector<PlbFrame> ExpectThreeFrames(Driver& d, size_t mark, uint32_t w, uint32_t h, uint32_t bytes,
                                          uint32_t trailer, double period_us = 0) {
    const std::vector<PlbFrame> frames = ReadFramesWithTrailer(d, 3, w, h, bytes, trailer);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
    EXPECT_GT(frames[2].info.timestamp, frames[1].info.timestamp);
    if (period_us > 0) {
      EXPECT_NEAR(double(frames[2].info.timestamp - frames[1].info.timestamp), period_us, period_us / 30);
    }
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kFrame)) {
      EXPECT_EQ(op.length, size_t(w) * h * bytes + trailer);
    }
    return frames;
  }

  // The stop writes what the class's stop form says, and nothing unknown reached the
  // camera since it was plugged.
  void ExpectStop(Driver& d, const WriteList& fpga, const WriteList& sensor) {
    const size_t stop = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Writes(stop), fpga);
    EXPECT_EQ(Writes(stop, camsim::Space::kSonyI2c), sensor);
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }

  struct HeatLevel {
    int32_t level;
    uint32_t value;
  };

  // At 20.0 degrees the reading is 200 tenths, primed while the cooler is off; the
  // cooler switched on with a target of -10.0 degrees settles there on the virtual
  // clock; the heater levels, lights, switch-off and fan stop write what they must.
  void ExpectSecondGenerationCooler(Driver& d, std::initializer_list<HeatLevel> levels) {
    sim.Personality(*cam)->SetSensorTemperature(20.0);
    int16_t tenths = 0;
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, 200);
    EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0x4000, 0}}));
    ASSERT_EQ(d.SetTECTarget(-100), S_OK);
    EXPECT_EQ(Reg(0x4300), uint32_t(uint16_t(-100)));
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetTecEnable(1), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 0x30}, {0x4200, 1}}));
    EXPECT_TRUE(d.cooler_on());
    win::SleepMs(600000);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_NEAR(tenths, -100, 5);
    EXPECT_TRUE(Writes(mark).empty());  // no priming while cooling
    EXPECT_GE(d.GetTecVoltage(), 0);
    for (const HeatLevel& h : levels) {
      ASSERT_EQ(d.SetHeat(h.level), S_OK);
      EXPECT_EQ(Reg(0x4E00), h.value) << "heater level " << h.level;
      EXPECT_EQ(Reg(0x4D00), 1u);
    }
    ASSERT_EQ(d.SetHeat(0), S_OK);
    EXPECT_EQ(Reg(0x4D00), 0u);
    EXPECT_EQ(d.SetLedState(0, 2, 0), E_NOTIMPL);
    ASSERT_EQ(d.SetTaillight(1), S_OK);
    EXPECT_EQ(Reg(0x2000), 1u);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetTecEnable(0), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4500, 0}}));
    EXPECT_FALSE(d.cooler_on());
    ASSERT_EQ(d.SetTecEnable(1), S_OK);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetFanSpeed(0), S_OK);
    EXPECT_FALSE(d.cooler_on());
    EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
  }

  // Switching the heater off answers the write's result: a refused write is reported.
  void ExpectARefusedHeaterOffIsAnswered(Driver& d) {
    camsim::Faults faults;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.SetHeat(0)));
  }

  // A refused stream-hold write is answered, and the hold is released all the same.
  void ExpectAFailedFlushReleasesTheHold(Driver& d) {
    camsim::Faults faults;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.DdrFlush()));
    EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0xB200, 0}));
  }

  // A chip id that never matches fails the open with 0x8007001F before the version
  // word is read and before anything is written to the FPGA or the sensor.
  void ExpectAWrongChipIdFailsTheOpen(const SimRecord& r, const Row& row, uint16_t wrong, uint32_t version_reg) {
    EXPECT_EQ(this->OpenWithChipId(r.record, r.model, row, wrong), HRESULT(0x8007001F));
    EXPECT_EQ(this->Reads(0, version_reg), 0u);
    EXPECT_TRUE(Writes(0).empty());
    EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
  }

  // A refused switch-on write is answered and leaves the cooler flag clear, so the
  // next reading primes the thermometer again.
  void ExpectFailedSwitchLeavesTheFlagClear(Driver& d) {
    camsim::Faults faults;
    faults.stall_after = 4;  // 0x4200 = 0 and the three start-up writes go through
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
    EXPECT_FALSE(d.cooler_on());
    int16_t tenths = 0;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0x4000, 0}}));
  }
};

}  // namespace ostrel::models::cooled_a::testing
