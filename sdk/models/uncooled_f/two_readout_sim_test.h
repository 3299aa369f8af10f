// Fixture of the driver tests of the group-F cameras with a full and a binned readout whose
// trigger re-arms under the legacy stop (122F, 1231, 1284, 1227, 1225, 128A, 1288): a
// record parameter (name, catalogue record, simulated camera, row, link, FPGA version), a start at a readout in a depth and a
// trigger mode, the I/O block's two-register counts, the sensor's multi-byte words and a
// list's rows as register, value pairs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "models/common/cooled_model.h"
#include "models/frame/hw_list.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/sim_test_1519_12da.h"

namespace ostrel::models::uncooled_f::testing {

template <class Row>
struct RecordF {
  const char* name;
  size_t record;
  const char* model;
  const Row* row;
  bool usb3;
  uint16_t version = 0;  // the simulated camera's FPGA version, where a test turns on it
};
template <class Row>
void PrintTo(const RecordF<Row>& r, std::ostream* out) {
  *out << r.name;
}

// A list's rows as register, value, register, value ...
inline std::vector<uint16_t> Flat(const HwList& list) { return cooled_a::HostPairsOf(list); }

template <class Driver, class Row>
class TwoReadoutSimTest : public uncooled_e::testing::SimTest1519<Driver, Row>,
                          public ::testing::WithParamInterface<RecordF<Row>> {
 protected:
  Driver& OpenRecord() {
    const RecordF<Row>& p = this->GetParam();
    return this->Open(p.record, p.model, *p.row);
  }
  // Opened and started at `resolution` in pixel format `format` and trigger mode `trigger`,
  // with a frame source for the window the registers program.
  Driver& StartedIn(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    Driver& d = OpenRecord();
    this->stream_ = this->Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(this->Reg(high)) << 16 | this->Reg(low); }
  // The sensor's word of `bytes` bytes from `low` up, low byte first.
  uint32_t SensorWord(uint16_t low, int bytes) const {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | this->Sensor(uint16_t(low + i));
    return v;
  }
};

}  // namespace ostrel::models::uncooled_f::testing
