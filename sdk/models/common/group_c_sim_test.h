// Fixture of the group-C driver tests on simulated cameras: a record on its simulated
// camera started as the camera object starts it, a camera unplugged between opens of
// one test, the frame period the camera was programmed with, refused requests, and the
// cooling every class on the fixed cooler registers passes the same way.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/sensor_window_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c::testing {

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
inline void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

using Values = std::vector<uint32_t>;
using WriteList = std::vector<std::pair<uint32_t, uint32_t>>;

template <class Driver, class Row>
class GroupCSimTest : public cooled_a::testing::SensorWindowSimTest<Driver, Row>,
                      public ::testing::WithParamInterface<Record> {
 protected:
  using Base = cooled_a::testing::SensorWindowSimTest<Driver, Row>;
  using Base::cam;
  using Base::Reg;
  using Base::sim;
  using Base::Writes;

  virtual const Row& TheRow() const = 0;
  virtual double Clock() const = 0;

  Driver& OpenRecord() { return this->Open(GetParam().record, GetParam().model, TheRow()); }
  Driver& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    Driver& d = OpenRecord();
    this->stream_ = this->Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    // The camera object's second pipeline step sets the bandwidth before the stream.
    EXPECT_EQ(d.SetBandwidth(100, true), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  void Unplug() {
    this->stream_.reset();
    this->driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  bool Usb3() const { return GetParam().usb3; }
  // Frame length x line length in the camera's clock.
  double FramePeriodUs() const { return double(Reg(0x0500) << 16 | Reg(0x0600)) * Reg(0x0700) / Clock(); }
  void Refuse(size_t after, size_t count = 1) {
    camsim::Faults faults;
    faults.stall_after = uint32_t(after);
    faults.stall_next = uint32_t(count);
    cam->SetFaults(faults);
  }

  // Each call answers a failure while the camera refuses as its case says.
  struct Refusal {
    const char* name;
    camsim::Faults faults;
    HRESULT (*call)(Driver&);
  };
  void ExpectRefusalsAnswered(Driver& d, std::initializer_list<Refusal> cases) {
    for (const Refusal& c : cases) {
      SCOPED_TRACE(c.name);
      cam->SetFaults(c.faults);
      EXPECT_TRUE(FAILED(c.call(d)));
      cam->SetFaults({});
    }
  }
  // A bulk triple request refused, and the next single request refused.
  static camsim::Faults RefusedBulk() {
    camsim::Faults f;
    f.stall_request = 0x22;
    return f;
  }
  static camsim::Faults RefusedNext(uint32_t after = 0) {
    camsim::Faults f;
    f.stall_after = after;
    f.stall_next = 1;
    return f;
  }

  // 20.0 degrees read 200, primed while the cooler is off; the cooler switched on with a
  // target of -10.0 degrees settles there; heater levels 1-4 and any above set 0x4E00
  // and switch 0x4D00 on, level 0 off; the fan kept running by 0x4900, stopped with the
  // cooler; a refused switch-on leaves the flag clear; an unreadable thermometer leaves
  // the caller's value.
  void ExpectTheFixedCooler(Driver& d) {
    sim.Personality(*cam)->SetSensorTemperature(20.0);
    int16_t tenths = 0;
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, 200);
    EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0x4000, 0}}));
    ASSERT_EQ(d.SetTECTarget(-100), S_OK);
    EXPECT_EQ(Reg(0x4300), 0xFF9Cu);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetTecEnable(1), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 0x30}, {0x4200, 1}}));
    EXPECT_TRUE(d.cooler_on());
    win::SleepMs(600000);
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_NEAR(tenths, -100, 5);
    for (const auto& [level, value] : {std::pair<int32_t, uint32_t>{1, 350}, {2, 250}, {3, 150}, {4, 0}, {7, 350}}) {
      ASSERT_EQ(d.SetHeat(level), S_OK);
      EXPECT_EQ(Reg(0x4E00), value) << level;
      EXPECT_EQ(Reg(0x4D00), 1u);
    }
    ASSERT_EQ(d.SetHeat(0), S_OK);
    EXPECT_EQ(Reg(0x4D00), 0u);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetFanSpeed(1), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x4900, 0}}));
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetFanSpeed(0), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
    EXPECT_FALSE(d.cooler_on());
    EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
    this->ExpectARefusedCoolerSwitchLeavesTheFlagClear(d, 0x4000);
    this->ExpectAnUnreadableTemperatureLeavesTheValue(d);
    // Real time: 0xB600 = 0 on, the ring's frames off.
    ASSERT_EQ(d.SetRealtime(1), S_OK);
    EXPECT_EQ(Reg(0xB600), 0u);
    ASSERT_EQ(d.SetRealtime(0), S_OK);
    EXPECT_EQ(Reg(0xB600), d.ring_frames());
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
};

}  // namespace ostrel::models::cooled_c::testing
