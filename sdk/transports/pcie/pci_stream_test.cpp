// The PCIe device part and its DMA engine against a simulated card, on the virtual
// clock: open and close of the card, one engine per start, failed starts, reads that
// are empty or short, and a loop that waits for a free buffer.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>

#include "base/config/implcfg.h"
#include "base/sensor/sensor_test_support.h"
#include "catalogue/complete_model_info.h"
#include "catalogue/trace_capture.h"
#include "device/camera/front_buffer.h"
#include "pcie/pci_impl.h"
#include "pcie/pci_mngr.h"
#include "pcie/pci_packets.h"
#include "pcie/sim_backend.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

// Front buffers as the camera object hands them out: a free pool and what came back.
struct Buffers {
  // Each front points into its own vector of storage. Neither outer vector changes size after this
  // constructor, so the pointers in fronts and free stay valid as long as the object lives.
  explicit Buffers(size_t count, size_t bytes) : storage(count, std::vector<uint8_t>(bytes)), fronts(count) {
    for (size_t i = 0; i < count; ++i) {
      fronts[i].data = storage[i].data();
      fronts[i].capacity = uint32_t(bytes);
      free.push_back(&fronts[i]);
    }
  }
  // Both callbacks capture this, so the object must outlive the part that holds them. The tests
  // declare their Buffers before the part, which makes the part go first at the end of the test.
  FrontBufferSupplier Supplier() {
    return [this](FrontBuffer*) -> FrontBuffer* {
      std::lock_guard<std::mutex> lock(mutex);
      if (free.empty()) {
        // Each call that finds the pool empty counts as one miss. The waiting test uses this count
        // to tell a loop that sleeps from one that spins.
        ++misses;
        return nullptr;
      }
      FrontBuffer* b = free.front();
      free.pop_front();
      return b;
    };
  }
  FrontBufferReceiver Receiver() {
    return [this](FrontBuffer* b, bool ok) {
      std::lock_guard<std::mutex> lock(mutex);
      if (ok) {
        // The counter is the first four bytes of the frame data. It is copied out before the
        // buffer returns to the pool, since the next frame may overwrite it.
        full.push_back(*reinterpret_cast<const uint32_t*>(b->data));
        if (!keep_full) free.push_back(b);
      } else {
        ++empty;
        free.push_back(b);
      }
      // The event is set even when keep_full holds the buffer back, so a wake-up does not promise
      // a free buffer; the woken loop has to ask the supplier again.
      free_event.Set();
    };
  }
  size_t Full() {
    std::lock_guard<std::mutex> lock(mutex);
    return full.size();
  }

  std::vector<std::vector<uint8_t>> storage;
  std::vector<FrontBuffer> fronts;
  std::mutex mutex;
  std::deque<FrontBuffer*> free;
  std::vector<uint32_t> full;  // frame counters of the delivered frames
  int empty = 0;
  int misses = 0;
  bool keep_full = false;
  win::Event free_event{win::Event::ResetMode::kAuto};
};

class PciStreamTest : public ::testing::Test {
 protected:
  // The order matters here: the card has to be in the back end before the manager looks for cards,
  // and getcam is asked only after the first pass has ended. The manager is declared after the
  // clock, the back end and the model table, so it is destroyed before them.
  PciStreamTest() {
    card_ = std::make_shared<pcisim::SimCard>(pcisim::CardProfile{});
    backend_.AddCard(card_);
    manager_ = std::make_unique<PciMngr>(nullptr, backend_, *models_);
    while (manager_->pass() < 1) win::SleepMs(100);
    cam_ = manager_->getcam(manager_card());
    record_ = *models_->FindByInfo(cam_->model);
    config_ = std::make_unique<Implcfg>("PciStream", "");
  }
  std::string manager_card() const { return IdFromPath(card_->interface_path()); }
  // The part gets plain pointers to record_ and config_ and a release callback into manager_, so
  // it must be destroyed before the fixture. A local variable of the test body meets this.
  std::unique_ptr<PciImpl> Part() {
    return std::make_unique<PciImpl>(cam_, &record_, config_.get(),
                                     [this](const std::string& id) { manager_->release(id); });
  }
  template <class Pred>
  void WaitUntil(Pred pred) {
    // Polls up to 1000 times with 10 ms between, ten seconds on the virtual clock. Running out of
    // time is not reported here, so a test must check the awaited condition, or what follows from
    // it, itself.
    for (int i = 0; i < 1000 && !pred(); ++i) win::SleepMs(10);
  }

  win::VirtualClockScope clock_;
  pcie::SimBackend backend_;
  std::shared_ptr<pcisim::SimCard> card_;
  std::unique_ptr<ModelTable> models_ = std::make_unique<ModelTable>();
  std::unique_ptr<PciMngr> manager_;
  std::shared_ptr<PciCam> cam_;
  ModelRecord record_{};
  std::unique_ptr<Implcfg> config_;
};

TEST_F(PciStreamTest, OneEngineStreamsFramesInOrder) {
  Buffers buffers(4, card_->FrameBytes());
  auto part = Part();
  part->SetFreeEvent(&buffers.free_event);
  ASSERT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
  const size_t before = card_->TraceSize();
  const HRESULT first = part->EnableAcquisition(buffers.fronts.data(), 4);
  EXPECT_EQ(first, 28);
  // A second start while streaming returns the same answer as the first. The single "stream 14"
  // line counted below shows that it did not open the stream again.
  EXPECT_EQ(part->EnableAcquisition(buffers.fronts.data(), 4), first);
  WaitUntil([&] { return buffers.Full() >= 5; });
  // A null list with a count of 0 is the stop request. It must have ended the stream on return,
  // because the trace is taken right afterwards and has to end with "stream 12".
  EXPECT_EQ(part->EnableAcquisition(nullptr, 0), S_OK);
  const auto trace = card_->TraceSince(before);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "stream 14"), 1);
  EXPECT_EQ(trace.back(), "stream 12");
  ASSERT_GE(buffers.full.size(), 5u);
  // The card counts from 1, so entry 0 holds 1 and entry 4 holds 5. A lost, repeated or swapped
  // frame breaks the equality.
  for (size_t i = 0; i < buffers.full.size(); ++i) EXPECT_EQ(buffers.full[i], i + 1) << "frame counter in order";
  part->CloseCam();
}

TEST_F(PciStreamTest, AStreamThatCannotOpenStartsNothing) {
  card_->faults().dma_open_error = EBUSY;
  Buffers buffers(2, card_->FrameBytes());
  auto part = Part();
  ASSERT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
  const size_t before = card_->TraceSize();
  EXPECT_EQ(part->EnableAcquisition(buffers.fronts.data(), 2), E_BUSY);
  // The engine object exists even though its stream failed to open, so its presence does not mean
  // that anything runs; has_thread tells the two apart.
  ASSERT_NE(part->engine(), nullptr);
  EXPECT_FALSE(part->engine()->has_thread());
  // Stopping after a failed start must also leave the card alone, so the trace is examined only
  // after this call.
  part->StopCamera();
  for (const std::string& line : card_->TraceSince(before)) EXPECT_FALSE(line.starts_with("stream")) << line;
}

TEST_F(PciStreamTest, EmptyAndShortReadsGoBackEmpty) {
  Buffers buffers(3, card_->FrameBytes());
  auto part = Part();
  part->SetFreeEvent(&buffers.free_event);
  ASSERT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
  card_->faults().short_frames = true;
  ASSERT_GE(part->EnableAcquisition(buffers.fronts.data(), 3), 0);
  // The faults come one after the other: three short reads are awaited first, then reads fail for
  // 50 ms, then the card works again and two whole frames must arrive.
  WaitUntil([&] { return part->engine()->short_reads() >= 3; });
  card_->faults().short_frames = false;
  card_->faults().dma_read_error = EIO;
  win::SleepMs(50);
  card_->faults().dma_read_error = 0;
  WaitUntil([&] { return buffers.Full() >= 2; });
  part->StopCamera();
  EXPECT_GE(buffers.full.size(), 2u);
  // The bound is three short reads plus at least one failed read, 3 + 1 = 4.
  EXPECT_GE(buffers.empty, 4) << "short frames and failed reads handed back empty";
  // Every delivered frame is whole: the counters continue after the short ones.
  for (size_t i = 1; i < buffers.full.size(); ++i) EXPECT_GT(buffers.full[i], buffers.full[i - 1]);
}

TEST_F(PciStreamTest, WithEveryBufferHeldTheLoopWaits) {
  Buffers buffers(2, card_->FrameBytes());
  buffers.keep_full = true;  // nothing ever comes back
  auto part = Part();
  part->SetFreeEvent(&buffers.free_event);
  ASSERT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
  ASSERT_GE(part->EnableAcquisition(buffers.fronts.data(), 2), 0);
  WaitUntil([&] { return buffers.Full() >= 2; });
  // Both buffers are held by now. With 100 ms per wait this second gives about 1000 / 100 = 10
  // misses, and the upper bound of 12 leaves room for two more.
  win::SleepMs(1000);
  part->StopCamera();
  std::lock_guard<std::mutex> lock(buffers.mutex);
  EXPECT_EQ(buffers.full.size(), 2u);
  // One miss per wait of 100 ms, not one per pass of a spinning loop.
  EXPECT_GE(buffers.misses, 1);
  EXPECT_LE(buffers.misses, 12);
}

TEST_F(PciStreamTest, OpenWaitsForTheCardAndGivesUpAfterThreeSeconds) {
  // No frame is streamed in this test, so 16 bytes per buffer are enough.
  Buffers buffers(1, 16);
  // The test takes the card itself, so OpenCam finds it busy until somebody calls Release.
  ASSERT_TRUE(cam_->base->TryAcquire());
  auto part = Part();
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), E_BUSY);
  EXPECT_GE(win::SteadyMs() - start, 3000u);

  // Held for a moment (as by the monitor's probe): the open waits, then succeeds.
  win::Thread holder;
  holder.Start([this] {
    win::SleepMs(500);
    cam_->base->Release();
  });
  EXPECT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
  // Time still runs from the first attempt: at least 3000 ms for the open that gave up, plus the
  // 500 ms the holder keeps the card.
  EXPECT_GE(win::SteadyMs() - start, 3500u);
  holder.Join();
  part->CloseCam();
  EXPECT_TRUE(cam_->base->TryAcquire()) << "closing released the card";
  cam_->base->Release();
}

TEST_F(PciStreamTest, FeatureWritesReachTheCard) {
  // The calls are made without OpenCam, so setting a feature must work on a part that has no
  // stream or buffers.
  auto part = Part();
  struct Case {
    const char* what;
    std::function<HRESULT(PciImpl&)> call;
    HRESULT answer;
    // The exact lines in order; an empty list means that the call must not write to the card at
    // all.
    std::vector<std::string> writes;
  };
  const uint32_t trigger_source = card_->description().AddressOf("TriggerSource");
  char offset_line[48];
  std::snprintf(offset_line, sizeof offset_line, "write 0x%08x 1", trigger_source + 8);
  const Case cases[] = {
      {"exposure", [](PciImpl& p) { return p.SetExpoTimeInternal(1234); }, S_OK, {"write ExposureTime 1234"}},
      {"gain", [](PciImpl& p) { return p.SetExpoGainInternal(300); }, S_OK, {"write Gain 300"}},
      {"conversion gain without its flags", [](PciImpl& p) { return p.SetConversionGain(2); }, E_NOTIMPL, {}},
      {"trigger source of line 2", [](PciImpl& p) { return p.IoControl(2, 14, 1, nullptr); }, S_OK, {offset_line}},
      {"software trigger", [](PciImpl& p) { return p.SoftwareTrigger(3); }, S_OK,
       {"write BurstCounter 3", "write SoftwareTrigger 1"}},
      {"no such feature", [](PciImpl& p) { return p.SetHeat(1); }, E_NOTIMPL, {}},
  };
  for (const Case& c : cases) {
    // Taking the trace position anew for each case keeps the writes of earlier cases out of the
    // comparison.
    const size_t before = card_->TraceSize();
    EXPECT_EQ(c.call(*part), c.answer) << c.what;
    std::vector<std::string> writes;
    for (const std::string& l : card_->TraceSince(before))
      if (l.starts_with("write ")) writes.push_back(l);
    EXPECT_EQ(writes, c.writes) << c.what;
  }
  int16_t temperature = 0;
  EXPECT_EQ(part->GetTemperature(&temperature), S_OK);
  EXPECT_EQ(temperature, 250);
  EXPECT_EQ(part->GetMaxFrameRate(), 240u);
}

// The PCIe part serves open, close and start itself; the hand-back slot keeps Cam's.
TEST_F(PciStreamTest, TransportSlots) {
  auto part = Part();
  ostrel::testing::StubCam stub;
  // Reads the table of virtual functions through the first pointer of the object, which relies on
  // the platform's usual class layout. Both objects are cast to Cam first, so the same table
  // positions are compared.
  void* const* mine = *reinterpret_cast<void* const* const*>(static_cast<Cam*>(part.get()));
  void* const* base = *reinterpret_cast<void* const* const*>(static_cast<Cam*>(&stub));
  // An entry that differs from the stub's was overridden, and an equal one is inherited. The index
  // is the slot number plus one, so slot 5 is read at entry 6.
  for (const int slot : {5, 7, 8}) EXPECT_NE(mine[slot + 1], base[slot + 1]) << "slot " << slot;
  EXPECT_EQ(mine[9 + 1], base[9 + 1]) << "slot 9 keeps its default";
  EXPECT_EQ(part->RequeueBuffers(nullptr, 0), E_NOTIMPL);
}

}  // namespace
}  // namespace ostrel
