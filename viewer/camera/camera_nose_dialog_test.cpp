// The nosepiece group against a small nosepiece on the other end of a
// pseudo-terminal: commands go out as frames, the mark and the current objective
// follow only the nosepiece's reports, and a port that fails closes with a warning.
#include "camera_nose_dialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_fakes.h"
#include "dialog_template.h"
#include "message_box_sink.h"
#include "nose_protocol.h"
#include "nose_pty.h"
#include "objective_turret.h"
#include "profile_store.h"

namespace kestrix::camera {
namespace {

using testing::Bytes;
using testing::Reply;
using testing::Text;

using namespace nose_group;


// The boxes shown, and whether the page was ready while each was open.
class WarningSink final : public MessageBoxSink {
 public:
  // Takes the place of the real boxes for as long as it lives, and clears itself on destruction so
  // that no later box reaches a dead sink.
  WarningSink() { SetMessageBoxSink(this); }
  ~WarningSink() override { SetMessageBoxSink(nullptr); }
  // Returns at once, so the code after a warning runs on without a user. Readiness is recorded
  // here because it is only low while the box is shown.
  void Show(QWidget*, const QString& text, MessageIcon icon) override {
    texts.push_back(text);
    EXPECT_EQ(icon, MessageIcon::Warning);
    if (page != nullptr) readyWhileShown.push_back(page->Ready());
  }
  CCameraNoseDlg* page = nullptr;
  std::vector<QString> texts;
  std::vector<bool> readyWhileShown;
};

// Builds a real pane with the nosepiece page on a pseudo-terminal. The hooks record what the page
// asks for, and flags such as liveShown_ change what it sees. The timers' slots are called
// directly, so no test waits for a tick.
class NosepieceGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ready());
    NosepieceTable table;
    table.com = QString::fromStdString(pty_.Name());
    table.vendor = "frame";
    table.electric = true;
    // Five objectives against nine buttons, so the tests also cover the buttons that must stay
    // hidden and disabled.
    for (const char* name : {"4x", "10x", "20x", "40x", "100x"}) table.vec.push_back({1e5, name, "um"});
    nose_.table = table;
    nose_.family = NoseProtocolFamily::kFrame;
    testing::RegisterStandIns(registry_);
    RegisterNosepieceDialog(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.nosepieceConfigured = [this] { return nose_.table && nose_.table->IsActive(); };
    // Looks at the flag on each call, so a test can take the live view away in the middle.
    setup_.liveFrame = [this]() -> LiveFrameOps* { return liveShown_ ? &live_ : nullptr; };
    setup_.postToLiveWindow = [this](int message, uint64_t w, int64_t l) {
      toLive_.push_back(std::to_string(message) + " " + std::to_string(w) + " " + std::to_string(l));
    };
    setup_.frameCommand = [this](int command) { commands_.push_back(command); };
    setup_.nose.nosepiece = &nose_;
    setup_.nose.tableDialogOpen = [this] { return tableDialogOpen_; };
    setup_.nose.openCalibrateDialog = [this](int objective, NosepieceTable& table) {
      // Keeps the table's address, to check that the page hands over the live table and not a
      // copy.
      calibrations_.push_back({objective, &table});
    };
    setup_.nose.selectCurrentCalibration = [this] { ++selections_; };
    // The line break at the end is on purpose: a message that failed to trim it would have one
    // line too many.
    setup_.nose.systemErrorText = [](uint32_t code) { return QStringLiteral("system text %1\n").arg(code); };
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    // Found by its class name, so the registration above has to come before the pane is created.
    page_ = dynamic_cast<CCameraNoseDlg*>(pane_->Dialog("CCameraNoseDlg"));
    ASSERT_TRUE(page_ != nullptr && page_->HasWindow());
    sink_.page = page_;
  }
  // Ends the page, and with it its reader thread, while the pseudo-terminal and all that the hooks
  // refer to still exist.
  void TearDown() override { pane_.reset(); }

  // Opens the port as the first tick of timer 1 does; the report command goes out.
  void OpenOnFirstTick() {
    EXPECT_TRUE(page_->Timer1Active());
    page_->OnTimer1();
    ASSERT_TRUE(page_->PortOpen());
    EXPECT_FALSE(page_->Timer1Active());
    // Reading the report command also takes it off the line, so the next Read in a test sees only
    // the frame that test caused.
    ASSERT_EQ(pty_.Read(kNoseCommandSize), Text(NoseReportCommand()));
  }
  // Runs the page's events until `done` (bounded: the reader runs on kernel input).
  bool PumpUntil(const std::function<bool()>& done) {
    // Gives up after five seconds and returns false, which the callers turn into a failed
    // assertion. The condition is checked before each round, so one that already holds returns
    // without running events.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
  }
  // The bytes received but not yet taken as replies: 4 after the first part of a split reply, 0
  // once all is used up.
  size_t Buffered() {
    size_t n = 0;
    page_->Port().WithReceived([&](std::string& b) { n = b.size(); });
    return n;
  }
  // The index of the first marked button, or -1 when the nosepiece has not reported yet.
  int Marked() const {
    for (int i = 0; i < kMarkButtonCount; ++i)
      if (page_->Marked(i)) return i;
    return -1;
  }
  QWidget* CalibrateButton() const { return Control<QWidget>(*page_, kCalibrate); }

  // Members are destroyed in reverse order, so the pseudo-terminal, being first, outlives the pane
  // and the hooks.
  testing::NosePty pty_;
  NosepieceState nose_;
  testing::LiveStub live_;
  bool liveShown_ = true;
  bool tableDialogOpen_ = false;
  std::vector<std::string> toLive_;
  std::vector<int> commands_;
  std::vector<std::pair<int, NosepieceTable*>> calibrations_;
  int selections_ = 0;
  WarningSink sink_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  CCameraNoseDlg* page_ = nullptr;
};

TEST_F(NosepieceGroup, OneButtonPerObjectiveCaptionedByItsName) {
  const char* names[] = {"4x", "10x", "20x", "40x", "100x"};
  for (int k = 0; k < kMarkButtonCount; ++k) {
    EXPECT_EQ(page_->MarkButton(k)->isVisibleTo(page_), k < 5) << k;
    EXPECT_FALSE(page_->MarkButton(k)->isEnabled()) << k;  // the port is closed
    if (k < 5) {
      EXPECT_EQ(page_->MarkButton(k)->text(), names[k]);
    }
  }
  // Opening enables just the buttons that have an objective; the other four stay disabled.
  OpenOnFirstTick();
  for (int k = 0; k < kMarkButtonCount; ++k) EXPECT_EQ(page_->MarkButton(k)->isEnabled(), k < 5) << k;
}

// Follows one move from the click to the mark: the command goes out, nothing changes, and only the
// nosepiece's answer moves the current objective.
TEST_F(NosepieceGroup, AButtonSendsTheMoveAndTheMarkWaitsForTheReport) {
  OpenOnFirstTick();
  // Index 2 is the third button. The command asks for position 3, and the matching Reply(3) below
  // leads back to index 2.
  page_->MarkButton(2)->click();
  EXPECT_EQ(pty_.Read(kNoseCommandSize), Bytes({0x5A, 0xA5, 0x06, 0x83, 0x10, 0x03, 0x01, 0x00, 0x03, 0xA0}));
  // Runs whatever the click may have posted, so that the two checks below show that sending alone
  // marks nothing.
  QCoreApplication::processEvents();
  EXPECT_EQ(Marked(), -1);
  EXPECT_EQ(nose_.CurrentObjective, -1);
  pty_.Write(Reply(3));
  ASSERT_TRUE(PumpUntil([&] { return Marked() == 2; }));
  EXPECT_EQ(nose_.CurrentObjective, 2);
  EXPECT_EQ(selections_, 1);
  // The hook's record of kCalibrationChanged with its two arguments, sent once for the one change.
  EXPECT_EQ(toLive_, std::vector<std::string>{"1138 0 1"});
  // The same position again changes no calibration.
  pty_.Write(Reply(3));
  ASSERT_TRUE(PumpUntil([&] { return Buffered() == 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(selections_, 1);
}

TEST_F(NosepieceGroup, RepliesInPiecesWithNoiseOrTogetherAreEachAppliedOnce) {
  OpenOnFirstTick();
  const std::string split = Reply(2);
  pty_.Write(split.substr(0, 4));
  // Waits until the reader has the first four bytes, so that the page really meets an incomplete
  // reply. They must stay in the buffer for the rest to complete them.
  ASSERT_TRUE(PumpUntil([&] { return Buffered() == 4; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(Marked(), -1);
  pty_.Write(split.substr(4));
  ASSERT_TRUE(PumpUntil([&] { return Marked() == 1; }));
  EXPECT_EQ(selections_, 1);
  // Noise, a reply beyond the five objectives, then two replies: the last decides.
  pty_.Write(Bytes({0x00, 0xFF, 0x5A}) + Reply(7) + Reply(4) + Reply(5));
  ASSERT_TRUE(PumpUntil([&] { return Marked() == 4; }));
  EXPECT_EQ(nose_.CurrentObjective, 4);
  // One from the split reply and one each for positions 4 and 5. Position 7 lies beyond the
  // table's five objectives and counts for nothing, so the sum is 3.
  EXPECT_EQ(selections_, 3);
  EXPECT_EQ(Buffered(), 0u);
}

TEST_F(NosepieceGroup, AHandTurnedNosepieceSendsNothingButIsFollowed) {
  // Changed in the live table, which the page reads again at each click.
  nose_.table->electric = false;
  OpenOnFirstTick();
  EXPECT_TRUE(page_->MarkButton(1)->isEnabled());
  // Comparing the count of queued frames shows that nothing was sent, without waiting on the line
  // for bytes that do not come.
  const uint64_t queued = page_->Port().QueuedFrames();
  page_->MarkButton(1)->click();
  EXPECT_EQ(page_->Port().QueuedFrames(), queued);
  pty_.Write(Reply(5));
  ASSERT_TRUE(PumpUntil([&] { return Marked() == 4; }));
  EXPECT_EQ(nose_.CurrentObjective, 4);
}

// Breaks one condition at a time and restores it before the next, so each `false` has a single
// cause.
TEST_F(NosepieceGroup, CalibrateNeedsThePortALiveViewAndNoTableDialog) {
  EXPECT_FALSE(CalibrateButton()->isEnabled());
  OpenOnFirstTick();
  EXPECT_TRUE(CalibrateButton()->isEnabled());
  tableDialogOpen_ = true;
  // Changing the flag tells the page nothing; the pane has to be asked to refresh the button.
  pane_->UpdateNoseCalibrateButton();
  EXPECT_FALSE(CalibrateButton()->isEnabled());
  tableDialogOpen_ = false;
  pane_->UpdateNoseCalibrateButton();
  EXPECT_TRUE(CalibrateButton()->isEnabled());
  liveShown_ = false;
  pane_->UpdateNoseCalibrateButton();
  EXPECT_FALSE(CalibrateButton()->isEnabled());
  liveShown_ = true;
  pane_->UpdateNoseCalibrateButton();
  // Calibrating needs a current objective, which the nosepiece reports.
  page_->OnCalibrate();
  EXPECT_TRUE(calibrations_.empty());
  pty_.Write(Reply(2));
  ASSERT_TRUE(PumpUntil([&] { return nose_.CurrentObjective == 1; }));
  Control<QAbstractButton>(*page_, kCalibrate)->click();
  ASSERT_EQ(calibrations_.size(), 1u);
  EXPECT_EQ(calibrations_[0].first, 1);
  EXPECT_EQ(calibrations_[0].second, &*nose_.table);
}

TEST_F(NosepieceGroup, OptionsPostsTheTableCommand) {
  Control<QAbstractButton>(*page_, kOptions)->click();
  EXPECT_TRUE(commands_.empty());  // posted, not run inside the click
  QCoreApplication::processEvents();
  EXPECT_EQ(commands_, std::vector<int>{kTableCommand});
}

TEST_F(NosepieceGroup, AFailedReadClosesThePortWithAWarning) {
  OpenOnFirstTick();
  // With the other end closed, the page's reader fails, and the error arrives as an event.
  pty_.CloseNosepiece();
  ASSERT_TRUE(PumpUntil([&] { return !page_->PortOpen(); }));
  ASSERT_EQ(sink_.texts.size(), 1u);
  // Only the beginning is compared, as the code that follows is the system's.
  EXPECT_TRUE(sink_.texts[0].startsWith("Cannot talk to the nosepiece.\nsystem text ")) << sink_.texts[0].toStdString();
  // One box, shown while the page was not ready. Ready() is true again right after it, which is
  // what lets a later arrival reopen the port.
  EXPECT_EQ(sink_.readyWhileShown, std::vector<bool>{false});
  EXPECT_TRUE(page_->Ready());
  for (int k = 0; k < kMarkButtonCount; ++k) EXPECT_FALSE(page_->MarkButton(k)->isEnabled()) << k;
  EXPECT_FALSE(CalibrateButton()->isEnabled());
}

// Covers the other direction: reading goes on as usual while each write fails.
TEST_F(NosepieceGroup, AFailedWriteClosesThePortWithAWarning) {
  page_->Port().SetIoForTesting([](int fd, void* b, size_t n) { return ::read(fd, b, n); },
                                [](int, const void*, size_t) -> ssize_t {
                                  // The page's port sees what a failing system write gives: -1,
                                  // with the reason in errno.
                                  errno = EIO;
                                  return -1;
                                });
  // OpenOnFirstTick cannot be used here, because it waits for the report command that this write
  // never delivers.
  page_->OnTimer1();  // the report command's write fails
  ASSERT_TRUE(PumpUntil([&] { return !page_->PortOpen(); }));
  ASSERT_EQ(sink_.texts.size(), 1u);
  EXPECT_TRUE(sink_.texts[0].startsWith("Cannot talk to the nosepiece.\n"));
}

TEST_F(NosepieceGroup, APortThatCannotBeOpenedWarnsUnlessQuietAndArrivalsRetry) {
  // A name is set, so the table still counts as active and the page does try to open the port.
  nose_.table->com = QStringLiteral("/nonexistent/ttyNOSE");
  // Before the first tick the page is not ready: an arrival only starts timer 2.
  page_->OnDeviceArrival();
  EXPECT_TRUE(page_->Timer2Active());
  // Not ready yet, so the tick neither stops the timer nor tries the port.
  page_->OnTimer2();
  EXPECT_TRUE(page_->Timer2Active());
  EXPECT_TRUE(sink_.texts.empty());
  // The first tick is the attempt that is not quiet, hence exactly one box.
  page_->OnTimer1();
  EXPECT_FALSE(page_->PortOpen());
  ASSERT_EQ(sink_.texts.size(), 1u);
  const QStringList lines = sink_.texts[0].split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "Cannot talk to the nosepiece.");
  EXPECT_EQ(lines[1], "Cannot open the port /nonexistent/ttyNOSE.");
  EXPECT_TRUE(lines[2].startsWith("system text "));
  EXPECT_TRUE(page_->Ready());
  // Quiet from now on: timer 2 and arrivals try again without a box.
  page_->OnTimer2();
  EXPECT_FALSE(page_->Timer2Active());
  page_->OnDeviceArrival();
  EXPECT_EQ(sink_.texts.size(), 1u);
  // The port appears: the next arrival opens it.
  nose_.table->com = QString::fromStdString(pty_.Name());
  page_->OnDeviceArrival();
  EXPECT_TRUE(page_->PortOpen());
  EXPECT_EQ(pty_.Read(kNoseCommandSize), Text(NoseReportCommand()));
}

TEST_F(NosepieceGroup, ANewTableReopensThePortWithItsObjectives) {
  OpenOnFirstTick();
  // Shortened in place, which the page does not notice by itself; ApplyTable is what makes it take
  // over the change.
  nose_.table->vec.resize(3);
  page_->ApplyTable();
  EXPECT_TRUE(page_->PortOpen());
  // A second report command shows that the port was really closed and opened again, not just left
  // open.
  EXPECT_EQ(pty_.Read(kNoseCommandSize), Text(NoseReportCommand()));
  for (int k = 0; k < kMarkButtonCount; ++k) {
    EXPECT_EQ(page_->MarkButton(k)->isVisibleTo(page_), k < 3) << k;
    EXPECT_EQ(page_->MarkButton(k)->isEnabled(), k < 3) << k;
  }
  // A table that is no longer active leaves the port closed.
  nose_.table->com.clear();
  page_->ApplyTable();
  EXPECT_FALSE(page_->PortOpen());
  EXPECT_TRUE(sink_.texts.empty());
}

}  // namespace
}  // namespace kestrix::camera
