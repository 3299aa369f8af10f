/*
 * Drives the simulator back end through its public interface with a scripted device, on a virtual
 * clock. The fixture plugs one FakeDevice in for each test; a test opens it, submits transfers,
 * and pushes packets or changes control_result to decide how they end. The tests pin down naming
 * and exclusive opens, completion order, abort, the error codes for stall, time-out and unplug,
 * and what becomes of a handle after a re-plug. Bulk reads run on the back end's worker threads,
 * so a test waits on done before it looks at a result.
 */
#include "usb/simulator_backend.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "win/virtual_clock.h"

namespace usb {
namespace {

// A device whose bulk pipe serves queued packets and whose control pipe answers a
// scripted result.
class FakeDevice final : public SimulatedDevice {
 public:
  DeviceDescriptor Descriptor() const override {
    DeviceDescriptor d;
    d.idVendor = 0x0547;
    d.idProduct = 0x1234;
    d.bcdDevice = 0x0100;
    return d;
  }
  // Echoes the request code in the first byte of an IN transfer and claims the full length
  // whatever control_result says; the back end passes the count on only for kOk.
  SimResult Control(const ControlSetup& setup, uint8_t* data, uint32_t length, uint32_t& transferred) override {
    if (setup.IsIn() && length > 0) data[0] = setup.request;
    transferred = length;
    return control_result;
  }
  // Looks in the queue before it waits, and again after every wake-up. data_ready resets itself
  // and does not count pushes, so several pushes may leave one signal, or a stale one for packets
  // already taken; the loop copes with both.
  SimResult BulkIn(uint8_t, uint8_t* data, uint32_t length, uint32_t& transferred, win::Event& cancel) override {
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (!packets.empty()) {
          // Each read consumes a whole packet: nine bytes into an eight-byte read deliver eight
          // and drop the ninth.
          const uint32_t n = std::min<uint32_t>(length, uint32_t(packets.front().size()));
          std::copy_n(packets.front().begin(), n, data);
          packets.pop_front();
          transferred = n;
          return SimResult::kOk;
        }
      }
      if (win::WaitForMultiple({&cancel, &data_ready}, false, INFINITE) == WAIT_OBJECT_0) {
        return SimResult::kCancelled;
      }
    }
  }
  void Push(std::vector<uint8_t> packet) {
    {
      std::lock_guard lock(mutex);
      packets.push_back(std::move(packet));
    }
    data_ready.Set();
  }
  SimResult BulkOut(uint8_t, const uint8_t*, uint32_t length, uint32_t& transferred) override {
    transferred = length;
    return SimResult::kOk;
  }
  win::Event data_ready{win::Event::ResetMode::kAuto};
  std::mutex mutex;
  std::deque<std::vector<uint8_t>> packets;
  // Not locked, since ControlTransfer calls Control on the thread of the test that sets it.
  SimResult control_result = SimResult::kOk;
};

class SimulatorBackendTest : public ::testing::Test {
 protected:
  // Declared first, so it is in place before the other members are built and goes away after them.
  win::VirtualClockScope clock;
  std::shared_ptr<FakeDevice> fake = std::make_shared<FakeDevice>();
  SimulatorBackend backend;
  std::string path = backend.Plug(fake);
};

TEST_F(SimulatorBackendTest, EnumeratesWithDocumentedPathsAndOpensExclusively) {
  const auto devices = backend.Enumerate(0x0547);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].path, "\\\\?\\usb#vid_0547&pid_1234#sim0");
  EXPECT_EQ(devices[0].kernel_name, "0-1234");
  EXPECT_EQ(devices[0].bcd_device, 0x0100);
  EXPECT_TRUE(backend.Enumerate(0x1111).empty());

  std::unique_ptr<Device> first, second;
  ASSERT_EQ(backend.Open(MakeInterfacePath(path), first), 0u);
  EXPECT_EQ(backend.Open(path, second), ERROR_ACCESS_DENIED);
  EXPECT_EQ(backend.Open("0-1234", second), ERROR_ACCESS_DENIED);
  first.reset();
  EXPECT_EQ(backend.Open("0-1234", second), 0u);
  EXPECT_EQ(backend.Open("9-1234", first), ERROR_FILE_NOT_FOUND);
}

TEST_F(SimulatorBackendTest, BulkReadsCompleteInSubmissionOrderWithZeroLengthPackets) {
  std::unique_ptr<Device> device;
  ASSERT_EQ(backend.Open(path, device), 0u);
  std::array<std::array<uint8_t, 8>, 4> buffers{};
  std::vector<std::unique_ptr<BulkRead>> reads;
  for (auto& b : buffers) {
    reads.push_back(std::make_unique<BulkRead>(b.data(), 8));
    ASSERT_EQ(device->SubmitBulkRead(0x81, *reads.back()), 0u);
  }
  EXPECT_EQ(reads[0]->done.Wait(0), WAIT_TIMEOUT);  // nothing sent yet
  fake->Push({1, 2, 3});
  fake->Push({});
  fake->Push({4, 5, 6, 7, 8, 9, 10, 11, 12});  // longer than the read: cut
  fake->Push({13});
  const uint32_t expected_bytes[] = {3, 0, 8, 1};
  for (size_t i = 0; i < reads.size(); ++i) {
    ASSERT_EQ(reads[i]->done.Wait(1000), WAIT_OBJECT_0) << i;
    EXPECT_EQ(reads[i]->error, 0u);
    EXPECT_EQ(reads[i]->bytes, expected_bytes[i]) << i;
  }
  EXPECT_EQ(buffers[0][2], 3);
  EXPECT_EQ(buffers[2][7], 11);
  EXPECT_EQ(buffers[3][0], 13);
}

TEST_F(SimulatorBackendTest, AbortCancelsEveryReadInFlightButNotLaterOnes) {
  std::unique_ptr<Device> device;
  ASSERT_EQ(backend.Open(path, device), 0u);
  uint8_t buffer[3][4];
  BulkRead a(buffer[0], 4), b(buffer[1], 4), later(buffer[2], 4);
  ASSERT_EQ(device->SubmitBulkRead(0x81, a), 0u);
  ASSERT_EQ(device->SubmitBulkRead(0x81, b), 0u);
  // The worker may be blocked in BulkIn with the first read or not have taken it yet; the event
  // ends the one case, the generation the other. The second read is caught by the generation.
  ASSERT_EQ(device->AbortPipe(0x81), 0u);
  ASSERT_EQ(a.done.Wait(1000), WAIT_OBJECT_0);
  ASSERT_EQ(b.done.Wait(1000), WAIT_OBJECT_0);
  EXPECT_EQ(a.error, ERROR_OPERATION_ABORTED);
  EXPECT_EQ(b.error, ERROR_OPERATION_ABORTED);
  ASSERT_EQ(device->SubmitBulkRead(0x81, later), 0u);
  fake->Push({7});
  ASSERT_EQ(later.done.Wait(1000), WAIT_OBJECT_0);
  EXPECT_EQ(later.error, 0u);
  EXPECT_EQ(later.bytes, 1u);
}

TEST_F(SimulatorBackendTest, UnplugIsDistinctFromStallAndTimeout) {
  std::unique_ptr<Device> device;
  ASSERT_EQ(backend.Open(path, device), 0u);
  ASSERT_EQ(device->SetPipePolicy(0, PipePolicy::kTransferTimeout, 2000), 0u);
  uint8_t byte = 0;
  uint32_t got = 0;
  const ControlSetup in{kVendorIn, 0x2E, 0, 0};
  EXPECT_EQ(device->ControlTransfer(in, &byte, 1, &got), 0u);
  EXPECT_EQ(byte, 0x2E);
  EXPECT_EQ(got, 1u);

  fake->control_result = SimResult::kStall;
  EXPECT_EQ(device->ControlTransfer(in, &byte, 1, &got), kErrorStall);
  fake->control_result = SimResult::kTimeout;
  const uint64_t before = win::SteadyMs();
  EXPECT_EQ(device->ControlTransfer(in, &byte, 1, &got), ERROR_SEM_TIMEOUT);
  EXPECT_EQ(win::SteadyMs() - before, 2000u);  // the pipe's time-out, on the virtual clock
  fake->control_result = SimResult::kOk;

  uint8_t buffer[4];
  BulkRead pending(buffer, 4);
  ASSERT_EQ(device->SubmitBulkRead(0x81, pending), 0u);
  // Whether the worker is already in BulkIn or has yet to take the read, it ends in
  // ERROR_GEN_FAILURE: the first way by kCancelled plus Gone, the second by the Gone check before
  // the device call.
  ASSERT_TRUE(backend.Unplug(path));
  ASSERT_EQ(pending.done.Wait(1000), WAIT_OBJECT_0);
  EXPECT_EQ(pending.error, ERROR_GEN_FAILURE);
  EXPECT_EQ(device->ControlTransfer(in, &byte, 1, &got), ERROR_GEN_FAILURE);
  bool gone = false;
  EXPECT_EQ(device->QueryDeviceGone(gone), 0u);
  EXPECT_TRUE(gone);
  EXPECT_TRUE(backend.Enumerate(0x0547).empty());

  // Back on the bus: the old handle stays gone, a new open works.
  ASSERT_TRUE(backend.PlugBack(path));
  // The handle holds generation 1 and the slot is now at 2.
  EXPECT_EQ(device->ControlTransfer(in, &byte, 1, &got), ERROR_GEN_FAILURE);
  // PlugBack left the slot taken; without this the Open below would answer ERROR_ACCESS_DENIED.
  device.reset();
  ASSERT_EQ(backend.Open(path, device), 0u);
  EXPECT_EQ(device->ControlTransfer(in, &byte, 1, &got), 0u);
}

TEST_F(SimulatorBackendTest, ReplugLeavesTheOldHandleGoneAndFreesTheDevice) {
  std::unique_ptr<Device> old_handle, fresh;
  ASSERT_EQ(backend.Open(path, old_handle), 0u);
  ASSERT_EQ(backend.Replug(path), 0u);
  bool gone = false;
  old_handle->QueryDeviceGone(gone);
  EXPECT_TRUE(gone);
  // Succeeds with old_handle still alive, because Replug cleared the slot's open_handle.
  EXPECT_EQ(backend.Open(path, fresh), 0u);
}

TEST_F(SimulatorBackendTest, ReadPipeEndsOnCancelEventOrTimeout) {
  std::unique_ptr<Device> device;
  ASSERT_EQ(backend.Open(path, device), 0u);
  uint8_t buffer[4];
  uint32_t got = 99;
  // Signalled from the start, so the wait ends at once while the read is still without data.
  win::Event cancel(win::Event::ResetMode::kManual, true);
  EXPECT_EQ(device->ReadPipe(1, buffer, 4, &cancel, &got), ERROR_OPERATION_ABORTED);
  EXPECT_EQ(got, 0u);
  // Set under 1, not 0x81: ReadPipe looks its time-out up by the number it is given.
  ASSERT_EQ(device->SetPipePolicy(1, PipePolicy::kTransferTimeout, 500), 0u);
  EXPECT_EQ(device->ReadPipe(1, buffer, 4, nullptr, &got), ERROR_SEM_TIMEOUT);
  fake->Push({5, 6});
  EXPECT_EQ(device->ReadPipe(1, buffer, 4, nullptr, &got), 0u);
  EXPECT_EQ(got, 2u);
}

}  // namespace
}  // namespace usb
