// Fixture of the 4128 x 2808 cooled camera's driver tests on simulated cameras, for
// both board generations: a record with its row, the record's open, and the trace
// queries those tests share (vendor requests by code and value, the virtual time
// between two register writes).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "models/cooled_a/cooled_sim_test.h"

namespace ostrel::models::cooled_a::testing {

template <class Row>
struct A6SimRecord {
  SimRecord sim;
  const Row* row;
};
template <class Row>
void PrintTo(const A6SimRecord<Row>& r, std::ostream* out) {
  *out << r.sim.name;
}
template <class Row>
std::string A6RecordName(const ::testing::TestParamInfo<A6SimRecord<Row>>& info) {
  return info.param.sim.name;
}

template <class Driver, class Row>
class A6SimTest : public CooledSimTest<Driver, Row>,
                  public ::testing::WithParamInterface<A6SimRecord<Row>> {
 protected:
  Driver& OpenRecord() {
    const A6SimRecord<Row>& r = this->GetParam();
    return this->Open(r.sim.record, r.sim.model, *r.row);
  }
  bool Usb3() const { return this->GetParam().sim.usb3; }
  // Vendor requests `request` since `mark` (with `value` when not negative).
  uint32_t Requests(size_t mark, uint8_t request, int32_t value = -1) const {
    uint32_t n = 0;
    for (const camsim::Op& op : this->cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      n += op.request == request && (value < 0 || op.wire_value == uint32_t(value)) ? 1 : 0;
    }
    return n;
  }
  // The virtual time between the last register writes of `first` and of `second` since
  // `mark`.
  uint64_t MsBetween(size_t mark, uint32_t first, uint32_t second) const {
    uint64_t a = 0, b = 0;
    for (const camsim::Op& op : this->cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      if (op.space != camsim::Space::kRegister) continue;
      if (op.address == first) a = op.time_ns;
      if (op.address == second) b = op.time_ns;
    }
    return (b - a) / 1000000;
  }
};

}  // namespace ostrel::models::cooled_a::testing
