// The 4496 x 4496 cameras' driver tests on their simulated cameras (both register maps): the
// trailer cameras' fixture plus a record to open, a start at a readout and depth, the I/O
// block's tick pairs and the stream pauses counted.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "models/common/sim_test_13c6_1467.h"
#include "models/uncooled_f/model_1351.h"

namespace ostrel::models::uncooled_f::testing {

struct Record4496 {
  const char* name;
  size_t record;
  const char* model;
  const Row1351* row;
  bool usb3 = true;
};
inline void PrintTo(const Record4496& r, std::ostream* out) { *out << r.name; }

class Model4496SimTest : public uncooled_e::testing::SimTest13c6<CPid1351, Row1351>,
                         public ::testing::WithParamInterface<Record4496> {
 protected:
  CPid1351& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  CPid1351& StartedAt(uint8_t resolution, uint8_t format = 0) {
    CPid1351& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));  // the base's last step, which answers S_FALSE
    return d;
  }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  // The stream pause (request 0x89) with `on` since `mark`.
  size_t Pauses(size_t mark, uint16_t on) const { return RequestsWith(mark, 0x89, on); }
  bool Colour() const { return !GetParam().row->bin_skip; }
};

}  // namespace ostrel::models::uncooled_f::testing
