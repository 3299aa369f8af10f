#include "base/usb/vendor_request.h"

#include <gtest/gtest.h>

#include "base/usb/usb_test_support.h"
#include "camsim/profile.h"

namespace ostrel {
namespace {

using camsim::OpKind;
using camsim::Space;

struct FormCase {
  const char* name;
  const char* model;
  HRESULT (*write)(CUsb*);
  Space space;
  uint32_t address;
  uint32_t value;
};

const FormCase kForms[] = {
    {"WriteRegister", "SIMCMOS", [](CUsb* u) { return WriteRegister(u, 0x0123, 0x4567); }, Space::kRegister, 0x0123, 0x4567},
    {"SetSampleDepth", "SIMCMOS", [](CUsb* u) { return SetSampleDepth(u, 0, 12); }, Space::kRegister, 0x0200, 12},
    {"SetSensorMode", "SIMCMOS", [](CUsb* u) { return SetSensorMode(u, 0, 3); }, Space::kRegister, 0x2000, 3},
    {"WriteSensorReg8", "SIMCMOS", [](CUsb* u) { return WriteSensorReg8(u, 0x3012, 0x5A); }, Space::kSensor, 0x3012, 0x5A},
    {"WriteSensorRegShortAddr", "SIMCCD", [](CUsb* u) { return WriteSensorRegShortAddr(u, 0x44, 0xABCD); }, Space::kSensor, 0x44, 0xABCD},
    {"WriteSensorRegPair", "SIMLEGACY", [](CUsb* u) { return WriteSensorRegPair(u, 0x3456, 0x0102); }, Space::kSensor, 0x3456, 0x0102},
    {"bWriteFPGA", "SIMCMOS", [](CUsb* u) { return bWriteFPGA(u, 0x0040, 0xBEEF); }, Space::kFpga, 0x0040, 0xBEEF},
    {"WriteCcdFpgaReg", "SIMCCD", [](CUsb* u) { return WriteCcdFpgaReg(u, 0x0031, 0x2222); }, Space::kFpga, 0x0031, 0x2222},
    {"WriteCcdReg32", "SIMCCD", [](CUsb* u) { return WriteCcdReg32(u, 0x0022, 0x12345678); }, Space::kCcd32, 0x0022, 0x12345678},
    {"WriteSonyI2C", "SIMCMOS", [](CUsb* u) { return WriteSonyI2C(u, 0x0301, 0x0077); }, Space::kSonyI2c, 0x0301, 0x0077},
    {"WriteAfeReg", "SIMCCD", [](CUsb* u) { return WriteAfeReg(u, 0x12, 0xABCD); }, Space::kAfe, 0x12, 0xABCD},
    {"WriteAfeRegPacked", "SIMCCD", [](CUsb* u) { return WriteAfeRegPacked(u, 0xABC, 0x123456); }, Space::kAfe, 0xABC, 0x123456},
    // Register numbers are cut to 12 bits and values to 28: nothing of the register spills.
    {"WriteAfeRegPacked wide", "SIMCCD", [](CUsb* u) { return WriteAfeRegPacked(u, 0x1ABC, 0xF3FFFFFF); }, Space::kAfe, 0xABC, 0x3FFFFFF},
};

TEST_F(CUsbSimTest, EveryWriteFormArrivesDecoded) {
  for (const FormCase& form : kForms) {
    camsim::SimCamera& cam = *sim.Plug(form.model);
    HRESULT hr = S_OK;
    auto usb = Open(cam, hr);
    ASSERT_EQ(hr, S_OK) << form.name;
    const size_t mark = cam.trace().Mark();
    ASSERT_EQ(form.write(usb.get()), S_OK) << form.name;
    const auto writes = cam.trace().Since(mark, OpKind::kRegisterWrite);
    ASSERT_EQ(writes.size(), 1u) << form.name;
    EXPECT_EQ(writes[0].space, form.space) << form.name;
    EXPECT_EQ(writes[0].address, form.address) << form.name;
    EXPECT_EQ(writes[0].value, form.value) << form.name;
    // Legacy firmware takes register writes as IN requests with one data byte.
    const bool legacy = usb->legacy_firmware();
    const bool afe = form.space == Space::kAfe;
    EXPECT_EQ(writes[0].legacy_form, legacy && !afe) << form.name;
    for (const auto& request : cam.trace().Since(mark, OpKind::kVendorRequest)) {
      EXPECT_EQ(request.in, legacy && !afe) << form.name;
      EXPECT_EQ(request.length, legacy && !afe ? 1u : (form.space == Space::kAfe && form.address == 0xABC ? 5u : 0u));
    }
  }
}

// Each table form: two entries around a 50 ms sleep entry, decoded by the simulator.
struct ListCase {
  const char* name;
  const char* model;
  HRESULT (*write)(CUsb*);
  Space space;
  std::pair<uint32_t, uint32_t> first, second;
};
const uint16_t kTable[] = {0x0301, 0x00A1, 0xFFFF, 50, 0x0302, 0x00B2};
const uint32_t kTable32[] = {0x0021, 0x12345678, 0x0000FFFF, 50, 0x0022, 0x9ABCDEF0};
const ListCase kLists[] = {
    {"bWriteFPGAList", "SIMCMOS", [](CUsb* u) { return bWriteFPGAList(u, kTable, 6); }, Space::kFpga,
     {0x0301, 0xA1}, {0x0302, 0xB2}},
    {"WriteCcdFpgaRegList", "SIMCCD", [](CUsb* u) { return WriteCcdFpgaRegList(u, kTable, 6); }, Space::kFpga,
     {0x0301, 0xA1}, {0x0302, 0xB2}},
    {"WriteSensorReg8List", "SIMCMOS", [](CUsb* u) { return WriteSensorReg8List(u, kTable, 6); }, Space::kSensor,
     {0x0301, 0xA1}, {0x0302, 0xB2}},
    {"WriteSensorRegPairList", "SIMLEGACY", [](CUsb* u) { return WriteSensorRegPairList(u, kTable, 6); },
     Space::kSensor, {0x0301, 0xA1}, {0x0302, 0xB2}},
    {"WriteSonyI2CList", "SIMCMOS", [](CUsb* u) { return WriteSonyI2CList(u, kTable, 6); }, Space::kSonyI2c,
     {0x0301, 0xA1}, {0x0302, 0xB2}},
    {"WriteCcdReg32List", "SIMCCD", [](CUsb* u) { return WriteCcdReg32List(u, kTable32, 6); }, Space::kCcd32,
     {0x0021, 0x12345678}, {0x0022, 0x9ABCDEF0}},
};

TEST_F(CUsbSimTest, EveryTableFormArrivesDecodedAndSleepsAtItsMarker) {
  for (const ListCase& form : kLists) {
    camsim::SimCamera& cam = *sim.Plug(form.model);
    HRESULT hr = S_OK;
    auto usb = Open(cam, hr);
    ASSERT_EQ(hr, S_OK) << form.name;
    const size_t mark = cam.trace().Mark();
    ASSERT_EQ(form.write(usb.get()), S_OK) << form.name;
    const auto writes = cam.trace().Since(mark, OpKind::kRegisterWrite);
    ASSERT_EQ(writes.size(), 2u) << form.name;
    for (const auto& w : writes) EXPECT_EQ(w.space, form.space) << form.name;
    EXPECT_EQ(std::make_pair(writes[0].address, writes[0].value), form.first) << form.name;
    EXPECT_EQ(std::make_pair(writes[1].address, writes[1].value), form.second) << form.name;
    // The sleep entry sends nothing and costs its 50 ms of virtual time.
    EXPECT_EQ(writes[1].time_ns - writes[0].time_ns, 50000000u) << form.name;
  }
}

TEST_F(CUsbSimTest, RegisterFormsOnCurrentAndLegacyRevisions) {
  for (const char* model : {"SIMCMOS", "SIMLEGACY"}) {
    camsim::SimCamera& cam = *sim.Plug(model);
    HRESULT hr = S_OK;
    auto usb = Open(cam, hr);
    ASSERT_EQ(hr, S_OK);
    const size_t mark = cam.trace().Mark();
    const uint16_t table[] = {0x0100, 1, 0xFFFF, 50, 0x0101, 2};
    ASSERT_EQ(WriteRegisterList(usb.get(), table, 6), S_OK);
    const auto writes = cam.trace().Since(mark, OpKind::kRegisterWrite);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].time_ns - writes[0].time_ns, 50000000u);  // the host's sleep, nothing sent
    EXPECT_EQ(writes[0].legacy_form, std::string(model) == "SIMLEGACY");
    uint16_t value = 0;
    ASSERT_EQ(ReadRegister(usb.get(), 0x0010, &value), S_OK);
    EXPECT_EQ(value, 0x1234);
    ASSERT_EQ(bReadFPGA(usb.get(), 0x0042, &value), S_OK);
    EXPECT_EQ(value, 1);  // set by the profile's rule on register 0x100
  }
}

TEST_F(CUsbSimTest, BulkTablesGoInPieces) {
  camsim::SimCamera& cam = *sim.Plug("SIMCMOS");
  HRESULT hr = S_OK;
  auto usb = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  std::vector<uint16_t> pairs(5000);
  for (size_t i = 0; i < pairs.size(); i += 2) {
    pairs[i] = uint16_t(0x0300 + i / 2);
    pairs[i + 1] = uint16_t(i);
  }
  size_t mark = cam.trace().Mark();
  ASSERT_EQ(bWriteRegBulk(usb.get(), 10000, pairs.data()), S_OK);
  auto lists = cam.trace().Since(mark, OpKind::kBulkListBegin);
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[0].length, 4096u);
  EXPECT_EQ(lists[1].length, 4096u);
  EXPECT_EQ(lists[2].length, 1808u);
  EXPECT_EQ(cam.Register(Space::kRegister, 0x0300 + 2499), 4998u);

  std::vector<uint16_t> triples(4092, 0);
  mark = cam.trace().Mark();
  ASSERT_EQ(bWriteHwBulk(usb.get(), 8184, triples.data()), S_OK);
  lists = cam.trace().Since(mark, OpKind::kBulkListBegin);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].length, 4092u);
  EXPECT_EQ(lists[1].length, 4092u);
}

TEST_F(CUsbSimTest, ListStopsAtTheFirstFailingWrite) {
  camsim::SimCamera& cam = *sim.Plug("SIMCMOS");
  HRESULT hr = S_OK;
  auto usb = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  camsim::Faults f;
  f.stall_request = 0x0B;
  cam.SetFaults(f);
  const size_t mark = cam.trace().Mark();
  const uint16_t table[] = {1, 1, 2, 2};
  EXPECT_EQ(WriteRegisterList(usb.get(), table, 4), HRESULT_FROM_WIN32(usb::kErrorStall));
  // One request and its retry from the local buffer is not made: there is no data.
  EXPECT_EQ(cam.trace().Since(mark, OpKind::kVendorRequest).size(), 1u);
}

// An FPGA read whose status byte is not 8 is an invalid answer on this protocol: the
// caller gets a failure, not the two bytes as a value, and keeps the value it had (a
// version word read into the sensor part survives a bad answer). The newer protocol's
// answer is taken as it stands: C2630BaseTest.
TEST_F(CUsbSimTest, FpgaReadRefusesAnAnswerWithoutItsDoneStatus) {
  struct Case {
    uint8_t status;
    HRESULT want;
  };
  for (const Case c : {Case{8, S_OK}, Case{5, E_FAIL}, Case{0, E_FAIL}}) {
    camsim::Profile profile = *camsim::FindProfile("SIMCMOS");
    profile.fpga_status = c.status;
    camsim::SimCamera& cam = sim.Plug(profile);
    HRESULT hr = S_OK;
    auto usb = Open(cam, hr);
    ASSERT_EQ(hr, S_OK);
    constexpr uint16_t kKept = 0xBEEF;
    uint16_t value = kKept;
    const size_t mark = cam.trace().Mark();
    EXPECT_EQ(bReadFPGA(usb.get(), 0x0042, &value), c.want) << int(c.status);
    if (FAILED(c.want)) EXPECT_EQ(value, kKept) << int(c.status);
    else EXPECT_EQ(value, uint16_t(cam.Register(camsim::Space::kFpga, 0x0042))) << int(c.status);
    const auto reads = cam.trace().Since(mark, OpKind::kVendorRequest);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].request, 0x0C);
  }
}

}  // namespace
}  // namespace ostrel
