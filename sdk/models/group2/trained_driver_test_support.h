// Test support for the drivers whose start trains a link (CM2804, CM2818): the register
// rows of a list, the record a parameterised test runs on, and the trigger stop with the
// frame-memory flush answered or stalled.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "models/frame/hw_list.h"
#include "models/frame/testing/hw_rows.h"
#include "models/common/variant_sim_test_support.h"

namespace ostrel::testing {

// A catalogue record and the simulator profile it opens on.
struct Record {
  size_t index;
  const char* profile;
  bool usb3;
};
inline void PrintTo(const Record& r, std::ostream* out) { *out << r.profile; }

template <class Driver, class Row>
class TrainedDriverTest : public VariantSimTest<Driver, Row> {
 protected:
  struct TriggerStop {
    HRESULT hr = S_OK;
    std::vector<uint16_t> values;  // of the vendor requests `request`, in order
  };
  // A trigger stop (count 0) on a freshly opened `record`, the flush stalled when
  // `flush_fails`. The driver stays open for the caller's checks.
  TriggerStop RunTriggerStop(const Row& row, size_t record, const char* profile, bool flush_fails,
                             uint8_t request) {
    Driver& d = this->Open(record, profile, row);
    camsim::Faults faults;
    if (flush_fails) faults.stall_request = 0x2A;
    this->cam->SetFaults(faults);
    const size_t mark = this->cam->trace().Mark();
    TriggerStop out;
    out.hr = d.SoftwareTrigger(0);
    for (const camsim::Op& op : this->cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      if (op.request == request) out.values.push_back(op.wire_value);
    }
    return out;
  }
};

}  // namespace ostrel::testing
