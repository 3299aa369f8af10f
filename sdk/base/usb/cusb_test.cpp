#include "base/usb/cusb.h"

#include <gtest/gtest.h>

#include "base/usb/usb_test_support.h"
#include "usb/protocol_constants.h"
#include "win/event.h"

namespace ostrel {
namespace {

using camsim::OpKind;

TEST_F(CUsbSimTest, RawPipeReadEndsWithDataCancelOrAFailedCompletion) {
  camsim::SimCamera& cam = *sim.Plug("SIMCMOS");
  HRESULT hr = S_OK;
  auto usb = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  uint8_t buffer[8] = {};
  cam.PushEvent({1, 2, 3});
  EXPECT_EQ(usb->ReadPipe(2, buffer, sizeof buffer, nullptr), 3);
  EXPECT_EQ(buffer[2], 3);
  // A cancel ends the read and aborts the pipe: the next event still arrives whole.
  win::Event cancel(win::Event::ResetMode::kManual, true);
  EXPECT_EQ(usb->ReadPipe(2, buffer, sizeof buffer, &cancel), E_UNEXPECTED);
  cam.PushEvent({9});
  EXPECT_EQ(usb->ReadPipe(2, buffer, sizeof buffer, nullptr), 1);
  EXPECT_EQ(buffer[0], 9);
  // A read that completes with a failure answers E_UNEXPECTED, not the device's error.
  cam.SetFrameSource([](uint8_t*, uint32_t, uint32_t& transferred, win::Event&) {
    transferred = 0;
    return usb::SimResult::kStall;
  });
  EXPECT_EQ(usb->ReadPipe(1, buffer, sizeof buffer, nullptr), E_UNEXPECTED);
}

TEST(UsbBlockSize, PercentageRoundedToWholeUnits) {
  struct Case {
    uint32_t t, percent;
    bool usb3;
    uint32_t want;
  };
  const Case cases[] = {
      {0x100000, 100, false, 0x100000},          // 100 % keeps t
      {0x100000, 50, false, 0x80000},
      {1000, 60, false, 1024},                   // 600 rounded up to two 512-byte units
      {1000, 60, true, 1024},
      {3000, 60, true, 2048},                    // 1800 up to two 1024-byte units
      {1000, 10, false, 512},                    // 100 is below one unit: rounded up to it
      {3, 10, false, 3},                         // nothing left: keeps t
      {0x10000000, 1000, true, 0xA0000000u},     // 1000 x t leaves 32 bits
      {0xF0000000u, 200, false, 0xFFFFFE00u},    // beyond 32 bits: the largest whole unit
  };
  for (const Case& c : cases) EXPECT_EQ(UsbBlockSize(c.t, c.percent, c.usb3), c.want) << c.t << " " << c.percent;
}

TEST_F(CUsbSimTest, OpensOnBothRoadsWithCheckChallengeAndOpenRequest) {
  camsim::SimCamera& cam = *sim.Plug("SIMCMOS");
  for (const std::string& path : {sim.Path(cam), std::string("0-5101")}) {
    const size_t mark = cam.trace().Mark();
    auto usb = Make(path);
    ASSERT_EQ(usb->bOpenUSB(true, false), S_OK) << path;
    EXPECT_EQ(usb->revision(), 0x0100);
    EXPECT_EQ(usb->kernel_driver(), path[0] != '\\');
    EXPECT_EQ(cam.Token(), usb->token());
    const auto requests = cam.trace().Since(mark, OpKind::kVendorRequest);
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(requests.front().request, usb::protocol::kCheckRequest);
    EXPECT_EQ(requests.back().request, 0x87);
    usb->m_status = 0;
    usb->CloseUSB();
    EXPECT_EQ(cam.trace().Since(mark, OpKind::kVendorRequest).back().request, 0x88);
    usb->CloseUSB();  // a second close sends nothing
    EXPECT_EQ(cam.trace().Since(mark, OpKind::kVendorRequest).back().request, 0x88);
  }
}

TEST_F(CUsbSimTest, OpenFailuresAnswerTheirCodes) {
  camsim::SimCamera& cam = *sim.Plug("SIMCMOS");
  struct Case {
    const char* name;
    camsim::Faults faults;
    HRESULT expected;
  };
  camsim::Faults wrong, never, silent;
  wrong.wrong_challenge = true;
  never.never_ready = true;
  silent.timeout_next = 2;  // the request and its retry
  const Case cases[] = {{"wrong answer", wrong, E_CRC_MISMATCH},
                        {"never ready", never, E_ACCESSDENIED},
                        {"time-out", silent, E_GEN_FAILURE}};
  for (const Case& c : cases) {
    cam.SetFaults(c.faults);
    const uint64_t start = win::SteadyMs();
    HRESULT hr = S_OK;
    auto usb = Open(cam, hr);
    EXPECT_EQ(hr, c.expected) << c.name;
    if (c.expected == E_ACCESSDENIED) {
      EXPECT_GE(win::SteadyMs() - start, 2000u);
    }
  }
  cam.SetFaults({});
  auto unparsable = Make("\\\\?\\usb#vid_0547&pid_0000#x");
  EXPECT_EQ(unparsable->bOpenUSB(true, false), E_FILE_NOT_FOUND);
  auto empty = Make("");
  EXPECT_EQ(empty->bOpenUSB(true, false), E_FAIL);
}

TEST_F(CUsbSimTest, SecondExclusiveOpenIsBusyButAnAccessoryShares) {
  camsim::SimCamera& cam = *sim.Plug("SIMCMOS");
  HRESULT hr = S_OK;
  auto first = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  auto second = Make(sim.Path(cam));
  EXPECT_EQ(second->bOpenUSB(true, false), E_BUSY);
  CUsb accessory(&resolution, sim.Path(cam));  // no model record: trivial
  EXPECT_EQ(accessory.NewHandle(), S_OK);
  // The kernel-driver road meets the open device as another process would.
  auto kernel = Make("0-5101");
  EXPECT_EQ(kernel->bOpenUSB(true, false), E_BUSY);
  first.reset();
  accessory.DelHandle();
  EXPECT_EQ(second->bOpenUSB(true, false), S_OK);
}

TEST_F(CUsbSimTest, BoardTemperatureExamples) {
  camsim::SimCamera& cam = *sim.Plug("SIMCMOS");
  HRESULT hr = S_OK;
  auto usb = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  struct Case {
    int32_t eighths;
    float celsius;
  };
  // Bytes 0x19,0x00 -> 25.0; 0xFF,0x00 -> -1.0; 0xFF,0xE0 -> -0.125.
  for (const Case& c : {Case{200, 25.0f}, Case{-8, -1.0f}, Case{-1, -0.125f}}) {
    cam.SetTemperatureEighths(c.eighths);
    EXPECT_EQ(usb->ReadBoardTemperature(), c.celsius);
  }
  camsim::Faults stall;
  stall.stall_request = 0x28;
  cam.SetFaults(stall);
  EXPECT_EQ(usb->ReadBoardTemperature(), -2732.0f);
}

TEST_F(CUsbSimTest, ErrorsMapToTheDocumentedResults) {
  camsim::SimCamera& cam = *sim.Plug("SIMCMOS");
  HRESULT hr = S_OK;
  auto usb = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  camsim::Faults f;
  f.timeout_next = 2;  // both attempts
  cam.SetFaults(f);
  uint8_t byte = 0;
  EXPECT_EQ(usb->VenReq({1, 0x2E, 0, 0}, &byte, 1, nullptr, true), E_GEN_FAILURE);
  f = {};
  f.stall_request = 0x25;
  cam.SetFaults(f);
  EXPECT_EQ(usb->ResetHW(), HRESULT_FROM_WIN32(usb::kErrorStall));
  cam.SetFaults({});
  ASSERT_TRUE(sim.Unplug(cam));
  EXPECT_EQ(usb->ResetHW(), E_GEN_FAILURE);
}

TEST_F(CUsbSimTest, RetriedInRequestFillsTheCallersBuffer) {
  camsim::SimCamera& cam = *sim.Plug("SIMCMOS");
  HRESULT hr = S_OK;
  auto usb = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  camsim::Faults once;
  once.stall_next = 1;
  cam.SetFaults(once);
  uint8_t flag = 0x77;
  uint32_t got = 0;
  ASSERT_EQ(usb->VenReq({1, 0x2E, 0, 0}, &flag, 1, &got, true), S_OK);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(flag, cam.profile().device_flag);
}

TEST_F(CUsbSimTest, EepromPiecesAndRefusals) {
  camsim::SimCamera& cam = *sim.Plug("SIMCMOS");
  HRESULT hr = S_OK;
  auto usb = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  std::vector<uint8_t> buffer(10000, 0xA5);
  size_t mark = cam.trace().Mark();
  EXPECT_EQ(usb->ReadEEPROM(0x1000, buffer.data(), 5000), 5000);
  auto reads = cam.trace().Since(mark, OpKind::kVendorRequest);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].wire_value, 0x1000);
  EXPECT_EQ(reads[0].length, 4096u);
  EXPECT_EQ(reads[1].wire_value, 0x2000);
  EXPECT_EQ(reads[1].length, 904u);

  mark = cam.trace().Mark();
  EXPECT_EQ(usb->WriteEEPROM(0x4000, buffer.data(), 10000), 10000);
  const auto writes = cam.trace().Since(mark, OpKind::kEepromWrite);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[2].length, 1808u);
  EXPECT_EQ(usb->WriteEEPROM(0x4000, buffer.data(), 0), 0);

  // Past 64 KiB nothing is sent: no wrap onto the name record at address 0.
  mark = cam.trace().Mark();
  EXPECT_EQ(usb->WriteEEPROM(0xF000, buffer.data(), 0x1001), E_INVALIDARG);
  EXPECT_EQ(cam.trace().Since(mark).size(), 0u);
  EXPECT_EQ(cam.Eeprom()[0], 'S');

  // Past the size the device reported.
  CUsb legacy_sized(&resolution, sim.Path(*sim.Plug("SIMLEGACY")));
  ASSERT_EQ(legacy_sized.bOpenUSB(true, false), S_OK);
  uint32_t size = 0;
  ASSERT_EQ(legacy_sized.GetEepromSize(size), S_OK);
  EXPECT_EQ(size, 0x2000u);
  EXPECT_EQ(legacy_sized.ReadEEPROM(0x1800, buffer.data(), 0x1000), E_INVALIDARG);
}

// The camera object closes a camera on legacy firmware by letting go of its handle alone
// (that firmware has no close request); the block buffers of the frame read still go
// with the object. The sanitizer tree's leak check at the end of the program finds them
// otherwise: the destructor's close returned at once for want of a handle.
TEST_F(CUsbSimTest, BlockBuffersGoWithTheObjectWhenOnlyTheHandleWasLetGo) {
  HRESULT hr = S_OK;
  auto usb = Open(*sim.Plug("SIMLEGACY"), hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(usb->legacy_firmware());
  usb->DelHandle();
  usb.reset();
}

TEST_F(CUsbSimTest, DefectStorageReadsInPieces) {
  camsim::SimCamera& cam = *sim.Plug("SIMCMOS");
  HRESULT hr = S_OK;
  auto usb = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  std::vector<uint8_t> data(9000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  EXPECT_EQ(usb->WriteDefect(9000, data.data()), 9000u);
  std::vector<uint8_t> back(9000);
  const size_t mark = cam.trace().Mark();
  EXPECT_EQ(usb->ReadDefect(9000, back.data()), 9000u);
  EXPECT_EQ(back, data);
  const auto reads = cam.trace().Since(mark, OpKind::kDefectRead);
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[1].address, 4096u);
  // A read past the storage's end comes back short: the whole read fails.
  EXPECT_EQ(usb->bDPRead(back.data(), 4096, 0x20000 - 100), 100u);
}

}  // namespace
}  // namespace ostrel
