// PCIe cameras through the camera object, as a program calls the exports: start of
// the transport, enumeration after the USB cameras, open, streaming, settings that
// reach the card at the next start, version texts and the unload step.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "catalogue/trace_capture.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/transport_roads.h"
#include "pcie/pci_mngr.h"
#include "pcie/pci_packets.h"
#include "pcie/pcie_transport.h"
#include "pcie/sim_backend.h"

namespace ostrel::testing {
namespace {

// Collects the frame infos of a push-mode stream and signals once the wanted number has arrived.
// The object is passed as the callback's context, so it must live until the stream has stopped.
struct Frames {
  std::mutex mutex;
  std::vector<FrameInfo> infos;
  // Manual reset keeps the event set, so a test that starts waiting after the fifth frame still
  // returns at once.
  win::Event enough{win::Event::ResetMode::kManual};
  size_t wanted = 5;
  static void Callback(const void* data, const FrameInfo* info, int, void* ctx) {
    auto* self = static_cast<Frames*>(ctx);
    // Calls without data or info carry no frame and must not count towards wanted.
    if (data == nullptr || info == nullptr) return;
    std::lock_guard<std::mutex> lock(self->mutex);
    self->infos.push_back(*info);
    if (self->infos.size() >= self->wanted) self->enough.Set();
  }
};

void Count(void* ctx) { ++*static_cast<std::atomic<int>*>(ctx); }

class PcieCameraTest : public CameraSimTest {
 protected:
  // The simulated back end has to be in place before any DllInitPci, because that call asks for
  // the current back end and gives it to the new manager.
  PcieCameraTest() {
    pcie::SetPciBackendForTesting(&pci_);
    RegisterPciTransport();
  }
  // Undoes the set-up in reverse: the manager is shut down first while pci_ still exists, then the
  // '|' row goes, and last the pointer to pci_ is cleared before the member is destroyed.
  ~PcieCameraTest() override {
    ResetPciForTesting();
    UnregisterTransport('|');
    pcie::SetPciBackendForTesting(nullptr);
  }
  std::shared_ptr<pcisim::SimCard> AddCard(pcisim::CameraDescription camera) {
    pcisim::CardProfile p;
    p.camera = std::move(camera);
    auto card = std::make_shared<pcisim::SimCard>(p);
    pci_.AddCard(card);
    return card;
  }
  // The public id is the '|' that selects the PCIe transport, followed by the card id made from
  // the interface path.
  static std::string Id(const pcisim::SimCard& card) { return "|" + IdFromPath(card.interface_path()); }
  // Ends at once when no manager runs, so a failed start does not hang the test here.
  void WaitFirstPass() {
    while (PciManager() != nullptr && PciManager()->pass() < 1) win::SleepMs(100);
  }
  std::vector<std::string> Lines(const pcisim::SimCard& card, size_t from, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : card.TraceSince(from))
      if (l.starts_with(prefix)) out.push_back(l);
    return out;
  }

  pcie::SimBackend pci_;
};

TEST_F(PcieCameraTest, StartEnumerateAndOpen) {
  const std::string usb = PlugStreaming();
  pcisim::CameraDescription camera;
  // The name has 60 + 16 = 76 characters, more than the display name can hold. The list must cut
  // it to 63 characters, which the length check below expects.
  camera.model.assign(60, 'n');
  camera.model.append("-long-model-name");
  camera.cls = "SIMPCIELONG";
  auto card = AddCard(camera);
  EXPECT_EQ(Ostrel_Open(Id(*card).c_str()), nullptr) << "before the transport starts";

  std::atomic<int> first{0}, second{0};
  EXPECT_EQ(DllInitPci(&Count, &first), 0);
  // The second start answers 1 and drops its callback, so second must still be 0 after the pass
  // that found the card.
  EXPECT_EQ(DllInitPci(&Count, &second), 1);
  WaitFirstPass();
  CameraDevice list[OSTREL_MAX_CAMERAS] = {};
  // The USB camera comes first in the list and the PCIe card after it, whatever the order in which
  // they were added.
  ASSERT_EQ(Ostrel_EnumV2(list), 2u);
  EXPECT_EQ(std::string(list[0].id), usb);
  EXPECT_EQ(std::string(list[1].id), Id(*card));
  EXPECT_EQ(std::strlen(list[1].displayname), 63u);
  EXPECT_EQ(first.load(), 1);
  EXPECT_EQ(second.load(), 0);

  // The prefix is right but no card has this id, so the open fails in the manager's lookup and not
  // for the form of the id.
  EXPECT_EQ(Ostrel_Open("|no-such-card"), nullptr);
  HOstrel h = Ostrel_Open(list[1].id);
  ASSERT_NE(h, nullptr);
  char version[64] = {};
  EXPECT_EQ(Ostrel_get_FpgaVersion(h, version), S_OK);
  EXPECT_STREQ(version, "1.2.12345678");
  Ostrel_Close(h);
}

TEST_F(PcieCameraTest, StreamsAndTakesSettingsAtTheNextStart) {
  auto card = AddCard({.binning = {"1x1", "2x2"}});
  ASSERT_EQ(DllInitPci(nullptr, nullptr), 0);
  WaitFirstPass();
  HOstrel h = Ostrel_Open(Id(*card).c_str());
  ASSERT_NE(h, nullptr);
  // Binning first: a new binning clears the region, and the region fits the binned frame.
  EXPECT_GE(Ostrel_put_Binning(h, "2x2", nullptr), 0);
  EXPECT_EQ(Ostrel_put_Roi(h, 8, 4, 16, 8), S_OK);

  // The position is taken after the settings were made, so the lines checked below can only come
  // from the start and what follows it.
  const size_t before = card->TraceSize();
  Frames frames;
  ASSERT_EQ(Ostrel_StartPushModeV4(h, &Frames::Callback, &frames, nullptr, nullptr), S_OK);
  EXPECT_EQ(frames.enough.Wait(60000), WAIT_OBJECT_0);
  EXPECT_EQ(Ostrel_Stop(h), S_OK);

  const auto writes = Lines(*card, before, "write ");
  auto has = [&](const std::string& line) { return std::find(writes.begin(), writes.end(), line) != writes.end(); };
  EXPECT_TRUE(has("write OffsetX 8")) << ::testing::PrintToString(writes);
  EXPECT_TRUE(has("write Width 16"));
  // The card receives the position in its binning list, not the text: "2x2" is the second entry of
  // {"1x1", "2x2"}, hence 1.
  EXPECT_TRUE(has("write Binning 1"));
  EXPECT_TRUE(has("write AcquisitionFrameRate 240")) << "the precise rate at its maximum";
  EXPECT_EQ(std::count_if(writes.begin(), writes.end(), [](const std::string& l) { return l.starts_with("write OffsetX"); }),
            1)
      << "the region is written by the start, not again by a region write";
  // One opening and one closing line in this order show that the settings did not restart the
  // stream on the way.
  EXPECT_EQ(Lines(*card, before, "stream "), (std::vector<std::string>{"stream 14", "stream 12"}));
  const auto served = Lines(*card, before, "frame ");
  ASSERT_GE(served.size(), 5u);
  // The card numbers its frames from 1, so served[0] must start with "frame 1 " and served[4] with
  // "frame 5 ". The trailing blank keeps 1 from matching 10.
  for (size_t i = 0; i < served.size(); ++i)
    EXPECT_TRUE(served[i].starts_with("frame " + std::to_string(i + 1) + " ")) << served[i];
  std::lock_guard<std::mutex> lock(frames.mutex);
  EXPECT_GE(frames.infos.size(), 5u);
  Ostrel_Close(h);
}

TEST_F(PcieCameraTest, RegionListsReachTheCardAsColumnsAndRows) {
  // Builds a register of 4 bytes at a fixed address. The children text is placed inside the
  // element and is used here to give a limit of 4 regions.
  auto int_reg = [](const char* name, uint32_t address, const char* children = "") {
    return pcisim::FeatureElement{.tag = "IntReg", .name = name, .address = address, .length = 4, .children = children};
  };
  pcisim::CameraDescription camera;
  camera.cls = "SIMPCIEROI";  // a model of its own: records of a known name are reused
  camera.extra = {int_reg("HorizontalMultiROINumber", 0x30000, "<Max>4</Max>"),
                  int_reg("VerticalMultiROINumber", 0x30100, "<Max>4</Max>"),
                  int_reg("HorizontalMultiROIOffset", 0x31000), int_reg("HorizontalMultiROIWidth", 0x32000),
                  int_reg("VerticalMultiROIOffset", 0x33000), int_reg("VerticalMultiROIHeight", 0x34000)};
  auto card = AddCard(camera);
  ASSERT_EQ(DllInitPci(nullptr, nullptr), 0);
  WaitFirstPass();
  HOstrel h = Ostrel_Open(Id(*card).c_str());
  ASSERT_NE(h, nullptr);
  // Two regions side by side: x runs from 0 to 15 and from 16 to 31, both at y = 8 with height 8.
  // As a grid these are two columns and one row, so the card must get the counts 2 and 1.
  const uint32_t x[] = {0, 16}, y[] = {8, 8}, w[] = {16, 16}, ht[] = {8, 8};
  EXPECT_EQ(Ostrel_put_RoiN(h, x, y, w, ht, 2), S_OK);
  EXPECT_EQ(Ostrel_put_RoiN(h, x, y, w, ht, 2), S_FALSE) << "the same columns and rows change nothing";

  const size_t before = card->TraceSize();
  Frames frames;
  ASSERT_EQ(Ostrel_StartPushModeV4(h, &Frames::Callback, &frames, nullptr, nullptr), S_OK);
  EXPECT_EQ(frames.enough.Wait(60000), WAIT_OBJECT_0);
  EXPECT_EQ(Ostrel_Stop(h), S_OK);
  const auto writes = Lines(*card, before, "write ");
  auto has = [&](const std::string& line) { return std::find(writes.begin(), writes.end(), line) != writes.end(); };
  EXPECT_TRUE(has("write HorizontalMultiROINumber 2")) << ::testing::PrintToString(writes);
  EXPECT_TRUE(has("write VerticalMultiROINumber 1"));
  EXPECT_TRUE(has("write HorizontalMultiROIWidth 16"));
  // The offset register starts at 0x31000 and the second column lies 0x40 further, at 0x31040. The
  // value is its x position, 16.
  EXPECT_TRUE(has("write 0x00031040 16")) << "the second column's offset at the multi-region increment";
  // The card has the multi-region registers, so the start must not fall back to enabling regions
  // one at a time.
  EXPECT_FALSE(has("write ROIEnable 1"));
  Ostrel_Close(h);
}

TEST_F(PcieCameraTest, TheUnloadStepStopsTheTransport) {
  TraceCapture trace;
  // The trace text "pcicam_fini" is checked below, so the level is set before the transport
  // starts.
  g_private_flag = kFlagLevelNormal;
  AddCard({});
  ASSERT_EQ(DllInitPci(nullptr, nullptr), 0);
  WaitFirstPass();
  ASSERT_NE(PciManager(), nullptr);
  // The manager's first pass opened the single card. This count of 1 gives the 0 after the unload
  // step its meaning.
  EXPECT_EQ(pci_.open_count(), 1u);
  FinishTransports();
  EXPECT_TRUE(trace.Contains("pcicam_fini"));
  EXPECT_EQ(PciManager(), nullptr);
  EXPECT_EQ(pci_.open_count(), 0u) << "register files closed with the monitor gone";
  CameraDevice list[OSTREL_MAX_CAMERAS] = {};
  // With no manager the PCIe list adds nothing, and this test plugged no USB camera.
  EXPECT_EQ(Ostrel_EnumV2(list), 0u);
}

}  // namespace
}  // namespace ostrel::testing
