// Fixture of the 2048 x 2048 family's driver tests on simulated cameras: a record of a
// model's row on its camera, started as the camera object starts it; a camera of another
// FPGA version whose link state answers in turn; a camera unplugged between opens of one
// test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "camsim/sensor_personality.h"
#include "camsim/sim_camera.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/common/family_2048.h"
#include "models/frame/cooling.h"

namespace ostrel::models::cooled_d::testing {

template <class Row>
struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
  const Row* row;
  const char* family;
};
template <class Row>
void PrintTo(const Record<Row>& r, std::ostream* out) {
  *out << r.name;
}

inline constexpr double kFramePeriodUs = 33000.0;  // the simulated cameras' fixed period

template <class Driver, class Row>
class Family2048SimTest : public cooled_a::testing::SensorWindowSimTest<Driver, Row>,
                          public ::testing::WithParamInterface<Record<Row>> {
 protected:
  using Base = cooled_a::testing::SensorWindowSimTest<Driver, Row>;
  using Base::cam;
  using Base::sim;

  const Row& TheRow() const { return *this->GetParam().row; }
  bool Earlier() const { return TheRow().earlier; }
  const RegisterMap& Map() const { return *TheRow().map; }
  bool Usb3() const { return this->GetParam().usb3; }
  Driver& OpenRecord() { return this->Open(this->GetParam().record, this->GetParam().model, TheRow()); }
  Driver& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    Driver& d = OpenRecord();
    this->stream_ = this->Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  // The record on a camera of FPGA version `version` whose link state reads `states` in
  // turn (each twice, a host read being two requests, then the last) and that gives the
  // `extra` answers, opened.
  Driver& OpenWith(uint16_t version, const std::vector<uint16_t>& states,
                   const std::vector<camsim::Responder>& extra = {}) {
    profile_ = *camsim::FindProfile(this->GetParam().model);
    states_.clear();
    for (uint16_t s : states) states_.insert(states_.end(), {s, s});
    responders_ = {{camsim::Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, 0x1200},
                   {camsim::Space::kRegister, 0xFE00, camsim::ResponderKind::kConstant, version},
                   {camsim::Space::kRegister, Map().train_state, camsim::ResponderKind::kSequence, 0, states_}};
    responders_.insert(responders_.end(), extra.begin(), extra.end());
    profile_.responders = responders_;
    cam = &sim.Plug(profile_);
    this->config = std::make_unique<Implcfg>("TestCam", "ini=" + (this->dir / "cam.ini").string());
    this->driver = std::make_unique<Driver>(TheRow(), Models().at(this->GetParam().record), this->config.get(),
                                            sim.Path(*cam));
    EXPECT_EQ(this->driver->OpenUSB(nullptr), S_OK);
    this->driver->m_status = S_OK;
    this->driver->PlbFirstOpen2();
    return *this->driver;
  }
  // The row's cooling on an opened camera at -20.0 C: the thermometer, the switch-on
  // table, fan `fan` (its value `fan_value`) and heater `heat` (`heat_value`), the TEC
  // voltage read primed, the fan's shut-down of the cooler, a refused switch-on, an
  // unreadable thermometer, then real time emptying the ring's frame count.
  void ExpectTheRowsCooling(Driver& d, int32_t fan, uint32_t fan_value, int32_t heat, uint32_t heat_value) {
    using Writes = std::vector<std::pair<uint32_t, uint32_t>>;
    const FirstGenerationCooler& c = TheRow().cooler;
    sim.Personality(*cam)->SetSensorTemperature(-20.0);
    int16_t tenths = 0;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, -200);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetTecEnable(1), S_OK);
    EXPECT_EQ(this->Writes(mark), (Writes{{c.tec, 0}, {c.fan, 0}, {c.stage, 0}, {c.cooler_start, 0x30}, {c.tec, 1}}));
    EXPECT_TRUE(d.cooler_on());
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetFanSpeed(fan), S_OK);
    EXPECT_EQ(this->Writes(mark), (Writes{{c.fan, 0}, {TheRow().fan_speed, fan_value}}));
    ASSERT_EQ(d.SetHeat(heat), S_OK);
    EXPECT_EQ(this->Reg(c.heater_level), heat_value);
    EXPECT_EQ(this->Reg(c.heater_enable), 1u);
    mark = cam->trace().Mark();
    EXPECT_GE(d.GetTecVoltage(), 0);
    EXPECT_EQ(this->Reads(mark, TheRow().tec_voltage), 2u);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetFanSpeed(0), S_OK);
    EXPECT_EQ(this->Writes(mark), (Writes{{c.tec, 0}, {c.fan_stop, 0}, {c.cooler_stop, 0}}));
    EXPECT_FALSE(d.cooler_on());
    this->ExpectARefusedCoolerSwitchLeavesTheFlagClear(d, c.temperature);
    this->ExpectAnUnreadableTemperatureLeavesTheValue(d);
    ASSERT_EQ(d.SetRealtime(1), S_OK);
    EXPECT_EQ(this->Reg(Map().ring[0]), 0u);
  }
  HRESULT StartUntrained(uint16_t state) { return OpenWith(0x0500, {state}).StartCamera(0); }
  void Unplug() {
    this->stream_.reset();
    this->driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }

 private:
  camsim::Profile profile_{};
  std::vector<uint16_t> states_;
  std::vector<camsim::Responder> responders_;
};

template <class Row>
std::string RecordName(const ::testing::TestParamInfo<Record<Row>>& info) {
  return info.param.name;
}

// In software trigger mode, the stop (count 0) whose first register write after the halt
// fails (the request and its one retry): the failure is answered, `halt_request` goes out
// twice (halted and resumed) and `skipped`, written later in the stop, never.
template <class Driver>
void ExpectAFailedStopResumes(Driver& d, camsim::SimCamera& cam, uint8_t halt_request, uint32_t skipped) {
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  const size_t mark = cam.trace().Mark();
  camsim::Faults faults;
  faults.stall_after = 1;
  faults.stall_next = 2;
  cam.SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam.SetFaults({});
  size_t halts = 0;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kVendorRequest)) halts += op.request == halt_request;
  EXPECT_EQ(halts, 2u);
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) EXPECT_NE(op.address, skipped);
}

}  // namespace ostrel::models::cooled_d::testing
