// Fixture of group 3's driver tests on simulated cameras: the 0x585A pair's fixture
// (frame source and buffer held for the test) with the trace queries these tests
// share, and the record a parameterised case runs on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "models/common/cm2807_test_support.h"

namespace ostrel::models::group3::testing {

using group2::testing::WriteList;

// A catalogue record and the simulated camera that plays it.
struct SimRecord {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
inline void PrintTo(const SimRecord& r, std::ostream* out) {
  *out << r.name;
}
inline std::string RecordName(const ::testing::TestParamInfo<SimRecord>& info) {
  return info.param.name;
}

template <class Driver, class Row>
class Group3SimTest : public group2::testing::SensorPairSimTest<Driver, Row> {
 protected:
  using Base = group2::testing::SensorPairSimTest<Driver, Row>;
  using Base::cam;

  // The values written to `reg` since `mark`, single writes and bursts alike.
  std::vector<uint32_t> ValuesOf(size_t mark, uint32_t reg) const {
    std::vector<uint32_t> out;
    for (const auto& [address, value] : Base::Writes(mark)) {
      if (address == reg) out.push_back(value);
    }
    return out;
  }
  bool Wrote(size_t mark, uint32_t reg, uint32_t value) const {
    const std::vector<uint32_t> v = ValuesOf(mark, reg);
    return std::find(v.begin(), v.end(), value) != v.end();
  }
  // The camera-side waits since `mark`, in ms.
  std::vector<uint32_t> CameraWaits(size_t mark) const {
    std::vector<uint32_t> out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kCameraWait)) out.push_back(op.value);
    return out;
  }
  // The pause requests (1 hold, 0 release) since `mark`.
  std::vector<uint32_t> Pauses(size_t mark) const {
    std::vector<uint32_t> out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      if (op.request == 0x89) out.push_back(op.wire_value);
    }
    return out;
  }
};

}  // namespace ostrel::models::group3::testing
