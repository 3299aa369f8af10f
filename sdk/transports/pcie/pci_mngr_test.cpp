/*
 * Drives the real manager and its monitor thread against simulated cards on a virtual clock, so
 * the 3000 ms passes cost no real waiting. A test adds its cards, starts the manager, waits for a
 * number of passes and then checks the listing, the map size, the change count or the card's own
 * trace. Cards have to be added before Start, because the manager enumerates once, in its
 * constructor. Faults switched on later show how a running monitor reacts.
 */
#include "pcie/pci_mngr.h"

#include <gtest/gtest.h>

#include <atomic>

#include "catalogue/trace_capture.h"
#include "pcie/pci_packets.h"
#include "pcie/sim_backend.h"
#include "win/virtual_clock.h"
#include "zip/archive_builder.h"

namespace ostrel {
namespace {

using pcisim::CardProfile;
using pcisim::SimCard;

// Builds a profile whose serial is both the device id and the last part of the interface path, so
// IdOf can predict the id the manager derives.
CardProfile Card(const std::string& serial, const std::string& cls = "SIMPCIE64") {
  CardProfile p;
  p.camera.device_id = serial;
  p.camera.cls = cls;
  p.interface_path = "\\\\?\\pci#ven_10EE&dev_7024&subsys_000710EE&rev_00#" + serial +
                     "#{a8af2540-e35c-458a-b92c-7236b55ec8d9}";
  return p;
}

// The fixed part is 22 characters long, which the length tests subtract to reach an exact id size.
std::string IdOf(const CardProfile& p) { return "10EE&7024&000710EE&00#" + p.camera.device_id; }

class PciMonitorTest : public ::testing::Test {
 protected:
  std::shared_ptr<SimCard> Add(const CardProfile& p) {
    auto card = std::make_shared<SimCard>(p);
    backend_.AddCard(card);
    return card;
  }
  std::unique_ptr<PciMngr> Start() {
    // The callable runs on the monitor thread, hence the atomic counter.
    return std::make_unique<PciMngr>([this] { ++changes_; }, backend_, *models_);
  }
  // Returns once n passes have been completed since the manager started, not n further ones, so
  // later waits in a test need a higher number.
  void WaitPasses(PciMngr& m, uint32_t n) {
    while (m.pass() < n) win::SleepMs(100);
  }
  std::vector<CameraDevice> List(PciMngr& m) {
    std::vector<CameraDevice> out;
    m.EnumPciList(out);
    return out;
  }

  // Declared first, so virtual time is set up before the other members and removed after them.
  win::VirtualClockScope clock_;
  pcie::SimBackend backend_;
  std::unique_ptr<ModelTable> models_ = std::make_unique<ModelTable>();
  std::atomic<int> changes_{0};
};

TEST_F(PciMonitorTest, ACardIsListedAfterTheFirstPass) {
  auto card = Add(Card("A1"));
  auto m = Start();
  EXPECT_TRUE(m->has_monitor());
  // The card is in the map at once, but has no PciCam until the monitor has probed it.
  EXPECT_TRUE(List(*m).empty());
  const uint64_t start = win::SteadyMs();
  WaitPasses(*m, 1);
  // The monitor sleeps before its first probe, so the first listing takes a full wait.
  EXPECT_GE(win::SteadyMs() - start, 3000u);
  const auto listed = List(*m);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_STREQ(listed[0].id, ("|" + IdOf(Card("A1"))).c_str());
  EXPECT_STREQ(listed[0].displayname, "SimPCIe-C64");
  ASSERT_NE(listed[0].model, nullptr);
  EXPECT_EQ(changes_.load(), 1);
  ASSERT_NE(m->getcam(IdOf(Card("A1"))), nullptr);
  EXPECT_EQ(m->getcam("nothing"), nullptr);
}

TEST_F(PciMonitorTest, NoCardNoMonitor) {
  auto m = Start();
  EXPECT_FALSE(m->has_monitor());
  EXPECT_EQ(m->card_count(), 0u);
}

TEST_F(PciMonitorTest, UnusableIdsAndPathsAreSkippedAndTheirFilesClosed) {
  CardProfile empty = Card("E");
  // Removing the fixed parts from this path leaves nothing, and an empty id is refused.
  empty.interface_path = "\\\\?\\pci#ven_#{a8af2540-e35c-458a-b92c-7236b55ec8d9}";
  CardProfile long_id = Card(std::string(64 - 22, 'x'));  // id of 64 characters
  // A path beyond the 259-character conversion whose removals leave a short id.
  CardProfile long_path = Card("");
  // The 50 repeats add 200 characters that IdFromPath takes out again: the path has 289 characters
  // but its id only 23, so the path limit alone can refuse it.
  for (int i = 0; i < 50; ++i) long_path.camera.device_id += "dev_";
  long_path.interface_path = "\\\\?\\pci#ven_10EE&dev_7024&subsys_000710EE&rev_00#L" + long_path.camera.device_id +
                             "#{a8af2540-e35c-458a-b92c-7236b55ec8d9}";
  CardProfile first = Card("SAME");
  CardProfile second = Card("SAME");
  second.camera.model = "Second";
  for (const auto& p : {empty, long_id, long_path, first, second}) Add(p);
  ASSERT_EQ(IdOf(long_id).size(), 64u);
  ASSERT_GT(long_path.interface_path.size(), kMaxInterfacePath);
  ASSERT_LE(IdFromPath(long_path.interface_path).size(), kMaxCardId);
  auto m = Start();
  EXPECT_EQ(m->card_count(), 1u);
  // One open file for five cards: the two refused ids and the duplicate were opened and closed
  // again, and the long path was never opened.
  EXPECT_EQ(backend_.open_count(), 1u) << "skipped and duplicate cards closed their register files";
}

TEST_F(PciMonitorTest, AnIdThatLeavesNoRoomForTheMarkerIsNotListed) {
  // Both ids are within kMaxCardId, so both cards get an entry. With the marker in front the
  // longer one grows to 64 characters and is not listed, while the other reaches 63 and is.
  const CardProfile longest = Card(std::string(63 - 22, 'y'));
  const CardProfile fits = Card(std::string(62 - 22, 'z'));
  ASSERT_EQ(IdOf(longest).size(), 63u);
  Add(longest);
  Add(fits);
  auto m = Start();
  WaitPasses(*m, 1);
  EXPECT_EQ(m->card_count(), 2u);
  const auto listed = List(*m);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(std::string(listed[0].id), "|" + IdOf(fits));
}

TEST_F(PciMonitorTest, ACardHeldElsewhereIsTraced) {
  TraceCapture trace;
  auto card = Add(Card("H1"));
  // The register file cannot be opened, so the card gets no entry; EBUSY appears in the trace as
  // Win32 error 170.
  card->faults().register_open_error = EBUSY;
  auto m = Start();
  EXPECT_EQ(m->card_count(), 0u);
  EXPECT_TRUE(trace.Contains("EnumPcie: open, errno = 170"));
}

TEST_F(PciMonitorTest, HeldCardsStayListedSilentOnesDrop) {
  auto held = Add(Card("K1"));
  auto gone = Add(Card("K2"));
  auto m = Start();
  WaitPasses(*m, 1);
  ASSERT_EQ(List(*m).size(), 2u);
  auto held_cam = m->getcam(IdOf(Card("K1")));
  auto gone_cam = m->getcam(IdOf(Card("K2")));
  // Taking the count directly plays the part of an open camera, which makes the monitor skip the
  // probe.
  ASSERT_TRUE(held_cam->base->TryAcquire());
  ASSERT_TRUE(gone_cam->base->TryAcquire());
  held->faults().silent = true;  // a held card is never probed, so this never shows
  const size_t before = held->TraceSize();
  WaitPasses(*m, 3);
  EXPECT_EQ(held->TraceSize(), before) << "no probe while held";
  EXPECT_EQ(List(*m).size(), 2u);

  // K2's camera closes, then the card stops answering: dropped from the list, but
  // its entry stays until ... an open camera releases it.
  gone_cam->base->Release();
  gone->faults().silent = true;
  // Taken after the card went silent but before the next passes, so exactly one more change is
  // expected, however many passes follow the drop.
  const int changes = changes_.load();
  WaitPasses(*m, 4);
  const auto listed = List(*m);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_STREQ(listed[0].id, ("|" + IdOf(Card("K1"))).c_str());
  EXPECT_EQ(m->getcam(IdOf(Card("K2"))), nullptr);
  EXPECT_EQ(changes_.load(), changes + 1);
  // The monitor drops the PciCam only; the entry with its open register file remains.
  EXPECT_EQ(m->card_count(), 2u);

  // A camera still open on a gone card: its release removes the entry.
  ASSERT_TRUE(gone_cam->base->TryAcquire());
  // K2 failed its recent probes, so its mark is behind the pass counter and release erases it. The
  // test's own pointer keeps the base alive meanwhile.
  m->release(IdOf(Card("K2")));
  EXPECT_EQ(m->card_count(), 1u);
  // K1 is silent too, but as a held card it was marked in each pass, so its entry survives the
  // release.
  m->release(IdOf(Card("K1")));
  EXPECT_EQ(m->card_count(), 1u) << "an answering card keeps its entry";
}

TEST_F(PciMonitorTest, DescriptionIsReadInChunks) {
  CardProfile p = Card("D1");
  // An archive of exactly 2500 bytes: the deflated description and a zip comment.
  auto archive = zip::testing::BuildArchive("d.xml", pcisim::WriteDescription(p.camera).xml);
  ASSERT_LT(archive.size(), 2500u);
  const size_t pad = 2500 - archive.size();
  // A zip archive without a comment ends in the comment's length, low byte first: a pad of 1500
  // (0x05DC) would be stored as DC 05. The resize then appends that many spaces as the comment.
  archive[archive.size() - 2] = uint8_t(pad);
  archive[archive.size() - 1] = uint8_t(pad >> 8);
  archive.resize(2500, ' ');
  p.description_blob = archive;
  auto card = Add(p);
  auto m = Start();
  WaitPasses(*m, 1);
  ASSERT_EQ(List(*m).size(), 1u);
  std::vector<std::string> chunks;
  for (const std::string& line : card->Trace())
    if (line.starts_with("read 0x008")) chunks.push_back(line);
  // 1024 + 1024 + 452 = 2500: the last read asks only for what is left, and each address follows
  // on from the one before.
  EXPECT_EQ(chunks, (std::vector<std::string>{"read 0x00800000 1024", "read 0x00800400 1024", "read 0x00800800 452"}));
}

TEST_F(PciMonitorTest, UnreadableDescriptionsGiveNoCamera) {
  struct Case {
    const char* what;
    std::function<void(CardProfile&)> change;
  };
  // Each change spoils one step between the manifest and the model record. At 0xFFFFFF00, for
  // instance, only 256 bytes remain below the 32-bit limit, so a longer description would wrap.
  const Case cases[] = {
      {"manifest entry of 0x100000 bytes", [](CardProfile& p) { p.declared_size = 0x100000; }},
      {"end wraps past 32 bits", [](CardProfile& p) { p.description_address = 0xFFFFFF00; }},
      {"address beyond 32 bits", [](CardProfile& p) { p.description_address = 0x100000000ULL; }},
      {"plain text",
       [](CardProfile& p) {
         const std::string xml = pcisim::WriteDescription(p.camera).xml;
         p.description_blob = std::vector<uint8_t>(xml.begin(), xml.end());
       }},
      {"model text unreadable", [](CardProfile& p) { p.camera.model = ""; }},
  };
  for (const Case& c : cases) {
    pcie::SimBackend backend;
    CardProfile p = Card("U1");
    c.change(p);
    backend.AddCard(std::make_shared<SimCard>(p));
    // The empty change callable is allowed, as the monitor tests it before calling. Declared after
    // the back end, the manager is also destroyed before it.
    PciMngr m({}, backend, *models_);
    WaitPasses(m, 2);
    std::vector<CameraDevice> out;
    m.EnumPciList(out);
    EXPECT_TRUE(out.empty()) << c.what;
    // A camera object without a model is the expected outcome: it exists, so the monitor does not
    // read the description again in each pass, yet it is never listed.
    auto cam = m.getcam(IdOf(p));
    ASSERT_NE(cam, nullptr) << c.what;
    EXPECT_EQ(cam->model, nullptr) << c.what;
  }
}

TEST_F(PciMonitorTest, ModelRecordsAreFoundOrMadeOnce) {
  ModelRecord known{};
  ResolutionEntry res{64, 48, 0, 1, 1};
  known.info.name = "Registered name";
  known.info.preview = 1;
  known.restab = &res;
  known.cls = "KNOWNCLS";
  // Added before the manager starts, so the first pass already finds a record for this class.
  const ModelRecord* registered = models_->AppendRuntimeModel(known, false);
  ASSERT_NE(registered, nullptr);
  const size_t before = models_->size();

  Add(Card("M1", "KNOWNCLS"));
  Add(Card("M2", "NEWCLS"));
  Add(Card("M3", "NEWCLS"));
  auto m = Start();
  WaitPasses(*m, 1);
  EXPECT_EQ(m->getcam(IdOf(Card("M1")))->model, &registered->info);
  EXPECT_STREQ(m->getcam(IdOf(Card("M1")))->entry.displayname, "Registered name");
  const ::ModelInfo* made = m->getcam(IdOf(Card("M2")))->model;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(m->getcam(IdOf(Card("M3")))->model, made);
  // Three cards add one record: M1 uses the registered one, and M2 and M3 share the one made for
  // NEWCLS.
  EXPECT_EQ(models_->size(), before + 1);
  const ModelRecord* record = models_->FindByInfo(made);
  EXPECT_EQ(record->factory, nullptr);
  EXPECT_EQ(record->blocksize, 0u);
  EXPECT_EQ(models_->public_models()[0], nullptr) << "not in the public array";
}

TEST_F(PciMonitorTest, LongDisplayNamesAreCutOnACharacterBoundary) {
  CardProfile p = Card("N1", "LONGNAME");
  // The 62 letters fill bytes 0 to 61 and é takes 62 and 63. A cut after 63 bytes would leave half
  // a character, so the name has to end at 62.
  p.camera.model.assign(62, 'a');
  p.camera.model.append("\xC3\xA9tail");  // the two bytes of é straddle byte 63
  Add(p);
  auto m = Start();
  WaitPasses(*m, 1);
  const auto listed = List(*m);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(std::string(listed[0].displayname), std::string(62, 'a'));
}

TEST_F(PciMonitorTest, ShutDownStopsTheMonitor) {
  Add(Card("S1"));
  auto m = Start();
  WaitPasses(*m, 1);
  // The test holds no PciCam, so dropping the entries releases the last references and closes the
  // register file.
  m.reset();
  EXPECT_EQ(backend_.open_count(), 0u);
}

}  // namespace
}  // namespace ostrel
