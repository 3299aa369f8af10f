// Fixture of the 800 x 620 and 800 x 600 driver tests: the uncooled fixture plus frames
// read with their 68-byte trailer (consecutive counters, stamps a period apart, the
// transfer the window's size), the counts of an external source and vendor requests
// counted by value.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/uncooled_a/uncooled_a_sim_test.h"
#include "models/uncooled_b/io_series_sim_test.h"

namespace ostrel::models::uncooled_e::testing {

template <class Driver, class Row>
class SimTest13c6 : public uncooled_a::testing::UncooledSimTest<Driver, Row> {
 protected:
  using Base = uncooled_a::testing::UncooledSimTest<Driver, Row>;
  using Base::cam;

  // `n` frames of w x h in pixel format `format`; `period_us` given: the stamps, divided
  // by the 100 MHz clock, that far apart.
  void ExpectFrames(Driver& d, size_t n, uint32_t w, uint32_t h, uint8_t format, double period_us = 0) {
    const size_t mark = cam->trace().Mark();
    const uint32_t bytes = format == 0 ? 1 : 2;
    const std::vector<PlbFrame> frames = Base::ReadFrames(d, n, w, h, bytes, Base::buffer_, 68);
    ASSERT_EQ(frames.size(), n);
    for (size_t i = 1; i < n; ++i) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_GT(frames[i].info.timestamp, frames[i - 1].info.timestamp);
      if (period_us > 0) {
        EXPECT_NEAR(double(frames[i].info.timestamp - frames[i - 1].info.timestamp), period_us, period_us / 30);
      }
    }
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kFrame)) {
      EXPECT_EQ(op.length, size_t(w) * h * bytes + 68);
    }
  }
  // On an external source, a count of 5 alone; with the mixed flag also one software pulse.
  void ExpectExternalCounts(Driver& d) {
    for (const uint8_t mixed : {uint8_t(0), uint8_t(1)}) {
      SCOPED_TRACE(int(mixed));
      d.m_mixed_trigger = mixed;
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
      EXPECT_EQ(Base::ValuesOf(mark, 0xEC03), uncooled_b::testing::Values{5});
      EXPECT_EQ(Base::ValuesOf(mark, 0xEC0A),
                mixed != 0 ? (uncooled_b::testing::Values{0, 1, 0}) : uncooled_b::testing::Values{});
    }
  }
  // Vendor requests `request` with value `value` since `mark`.
  size_t RequestsWith(size_t mark, uint8_t request, uint16_t value) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest))
      n += op.request == request && op.wire_value == value;
    return n;
  }
};

}  // namespace ostrel::models::uncooled_e::testing
