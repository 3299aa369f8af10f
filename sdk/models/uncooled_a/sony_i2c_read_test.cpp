// The sensor's own register read against a simulated camera: the request on the wire
// for a list of registers, the value taken with any status (a status other than 8
// logged) or, by the checked read, refused, and a failed request leaving the caller's
// previous value.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/plbase/frame_step.h"
#include "base/usb/usb_test_support.h"
#include "camsim/profile.h"
#include "models/common/variant_sim_test_support.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using camsim::ResponderKind;
using camsim::Space;

// 0x3484 answers status 5 first, then reads done.
constexpr uint16_t kStatusThenDone[] = {0x0523, 0x0023};

struct SonyI2cReadTest : CUsbSimTest {
  camsim::SimCamera& Plug() {
    profile = *camsim::FindProfile("SIM-M1064");
    responders = {{Space::kSonyI2c, 0x3037, ResponderKind::kConstant, 7},
                  {Space::kSonyI2c, 0x3484, ResponderKind::kSequence, 0, kStatusThenDone},
                  {Space::kSonyI2c, 0x3485, ResponderKind::kConstant, 0x01},
                  {Space::kSonyI2c, 0x3010, ResponderKind::kConstant, 0x39}};
    profile.responders = responders;
    profile.ready_delay_ms = 0;
    return sim.Plug(profile);
  }
  camsim::Profile profile;
  std::vector<camsim::Responder> responders;
};

TEST_F(SonyI2cReadTest, ReadsEachRegisterByItsOwnIndexAndTakesTheValueWhateverTheStatus) {
  camsim::SimCamera& cam = Plug();
  HRESULT opened = E_FAIL;
  auto usb = Open(cam, opened);
  ASSERT_EQ(opened, S_OK);
  ostrel::testing::CollectedTrace lines;
  struct Read {
    uint16_t reg;
    uint8_t want;
    size_t err_lines;  // "err" lines after this read
  };
  const Read kReads[] = {{0x3037, 7, 0}, {0x3484, 0x23, 1}, {0x3484, 0x23, 1}, {0x3485, 0x01, 1}, {0x3010, 0x39, 1},
                         {0x3011, 0x00, 1}};
  const size_t mark = cam.trace().Mark();
  for (const Read& r : kReads) {
    SCOPED_TRACE(r.reg);
    uint8_t v = 0xEE;
    EXPECT_EQ(bReadSonyI2C(usb.get(), r.reg, &v), S_OK);
    EXPECT_EQ(v, r.want);
    EXPECT_EQ(lines.Count("bReadSonyI2C: err, 0x"), r.err_lines);
  }
  EXPECT_EQ(lines.Count("bReadSonyI2C: err, 0x23\n"), 1u);
  std::vector<uint32_t> read;
  for (const camsim::Op& op : cam.trace().Since(mark, OpKind::kVendorRequest)) {
    EXPECT_TRUE(op.in);
    EXPECT_EQ(op.request, 0x27);
    EXPECT_EQ(op.wire_value, 0u);
    EXPECT_EQ(op.length, 2u);
    read.push_back(op.wire_index);
  }
  EXPECT_EQ(read, (std::vector<uint32_t>{0x3037, 0x3484, 0x3484, 0x3485, 0x3010, 0x3011}));
  EXPECT_TRUE(cam.trace().Since(mark, OpKind::kRegisterWrite).empty());
}

TEST_F(SonyI2cReadTest, AFailedRequestIsAnsweredAndKeepsThePreviousValue) {
  camsim::SimCamera& cam = Plug();
  HRESULT opened = E_FAIL;
  auto usb = Open(cam, opened);
  ASSERT_EQ(opened, S_OK);
  uint8_t v = 0;
  ASSERT_EQ(bReadSonyI2C(usb.get(), 0x3037, &v), S_OK);
  camsim::Faults faults;
  faults.stall_request = 0x27;
  cam.SetFaults(faults);
  v = 0x5A;
  EXPECT_TRUE(FAILED(bReadSonyI2C(usb.get(), 0x3037, &v)));
  EXPECT_EQ(v, 0x5A);
  cam.SetFaults({});
  EXPECT_EQ(bReadSonyI2C(usb.get(), 0x3037, &v), S_OK);
  EXPECT_EQ(v, 7);
}

// The checked read logs a bad status as the plain one does, then refuses it and keeps
// the caller's value; a done read is taken.
TEST_F(SonyI2cReadTest, TheCheckedReadRefusesAStatusOtherThanDone) {
  camsim::SimCamera& cam = Plug();
  HRESULT opened = E_FAIL;
  auto usb = Open(cam, opened);
  ASSERT_EQ(opened, S_OK);
  ostrel::testing::CollectedTrace lines;
  uint8_t v = 0x5A;
  EXPECT_EQ(bReadSonyI2CChecked(usb.get(), 0x3484, &v), E_FAIL);  // status 5
  EXPECT_EQ(v, 0x5A);
  EXPECT_EQ(lines.Count("bReadSonyI2C: err, 0x23\n"), 1u);
  EXPECT_EQ(bReadSonyI2CChecked(usb.get(), 0x3484, &v), S_OK);  // then done
  EXPECT_EQ(v, 0x23);
  EXPECT_EQ(bReadSonyI2CChecked(usb.get(), 0x3037, &v), S_OK);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(lines.Count("bReadSonyI2C: err, 0x"), 1u);
}

// A hostile device answering random lengths and bytes never makes the read take a
// value it did not get in full.
TEST_F(SonyI2cReadTest, AShortAnswerTakesNothing) {
  camsim::SimCamera& cam = Plug();
  HRESULT opened = E_FAIL;
  auto usb = Open(cam, opened);
  ASSERT_EQ(opened, S_OK);
  size_t taken = 0, refused = 0;
  for (uint32_t seed = 1; seed <= 64; ++seed) {
    camsim::Faults faults;
    faults.hostile = true;
    faults.hostile_seed = seed;
    cam.SetFaults(faults);
    uint8_t v = 0xA5;
    const HRESULT hr = bReadSonyI2C(usb.get(), 0x3037, &v);
    if (SUCCEEDED(hr)) {
      ++taken;
    } else {
      ++refused;
      EXPECT_EQ(v, 0xA5);
    }
  }
  cam.SetFaults({});
  EXPECT_GT(refused, 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_a
