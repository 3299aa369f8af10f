/*
 * Drives the guide-pulse dialog through its buttons and slots, with a fake port standing in for
 * the camera and a recording sink for the warnings. Time moves when a test advances the virtual
 * clock, and the periodic check runs when a test calls it, so the 100 ms limit can be probed
 * exactly. The port logs the pulses it accepts; the tests compare that log with the state of the
 * direction buttons, the stored duration and the recorded messages.
 */
#include "capture/st4_dialog.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <vector>

#include "foundation/profile_store.h"
#include "foundation/test_message_sink.h"
#include "win/virtual_clock.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// A guide port that runs a pulse until the test ends it.
class FakePort : public St4Port {
 public:
  std::optional<int32_t> State() override {
    ++state_reads;
    if (!present) return std::nullopt;
    return running ? 0 : 1;
  }
  bool Guide(uint32_t direction, uint32_t milliseconds) override {
    if (!present) return false;
    guides.emplace_back(direction, milliseconds);
    // The pulse length is not acted on: a pulse lasts until a stop arrives or the test clears this
    // flag, as if the camera had finished.
    running = direction != CSt4Dlg::kStop;
    return true;
  }
  bool present = true;
  bool running = false;
  int state_reads = 0;
  std::vector<std::pair<uint32_t, uint32_t>> guides;
};

class St4DialogTest : public ::testing::Test {
 protected:
  // The caller owns the dialog. It must die before the fixture, since it keeps a reference to
  // port_ and a pointer to profile_.
  CSt4Dlg* Open() {
    auto* dialog = new CSt4Dlg(port_, &profile_);
    dialog->show();
    return dialog;
  }
  bool DirectionsEnabled(CSt4Dlg& d) {
    return d.Button(CSt4Dlg::kNorth)->isEnabled() && d.Button(CSt4Dlg::kSouth)->isEnabled() &&
           d.Button(CSt4Dlg::kEast)->isEnabled() && d.Button(CSt4Dlg::kWest)->isEnabled();
  }
  win::VirtualClockScope clock_;
  FakePort port_;
  MemoryProfileStore profile_;
  RecordingMessageSink sink_;
};

TEST_F(St4DialogTest, TheStoredDurationIsKeptInRange) {
  // The -3 case needs a signed reading of the setting: taken as unsigned it would be huge and end
  // at 60000 instead of 100.
  const std::pair<int, const char*> cases[] = {{50, "100"}, {70000, "60000"}, {2500, "2500"}, {-3, "100"}};
  for (const auto& [stored, shown] : cases) {
    SCOPED_TRACE(stored);
    profile_.WriteProfileInt("Settings", "St4DlgDuration", stored);
    std::unique_ptr<CSt4Dlg> dialog(Open());
    EXPECT_EQ(dialog->DurationEdit()->text(), shown);
    EXPECT_EQ(dialog->DurationSpin()->minimum(), 100);
    EXPECT_EQ(dialog->DurationSpin()->maximum(), 60000);
  }
  EXPECT_EQ(StoredSt4Duration(MemoryProfileStore()), 2000u);
}

TEST_F(St4DialogTest, APulseDisablesTheDirectionsUntilTheTimerSeesThePortIdle) {
  std::unique_ptr<CSt4Dlg> dialog(Open());
  EXPECT_EQ(dialog->windowTitle(), "ST4");
  EXPECT_TRUE(DirectionsEnabled(*dialog));
  dialog->DurationEdit()->setText("300");
  dialog->Button(CSt4Dlg::kEast)->click();
  EXPECT_EQ(port_.guides, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 300}}));
  EXPECT_FALSE(DirectionsEnabled(*dialog));
  EXPECT_TRUE(dialog->Button(CSt4Dlg::kStop)->isEnabled());
  // A direction while the pulse runs sends nothing.
  dialog->OnDirection(CSt4Dlg::kNorth);
  EXPECT_EQ(port_.guides.size(), 1u);
  // The port goes idle; the buttons come back at the next 100 ms check, not before.
  port_.running = false;
  // 99 ms is one short of the interval, so this check must not look at the idle port yet; the
  // further 1 ms below makes it due.
  clock_->Advance(99'000'000);
  dialog->RunDueTimer();
  EXPECT_FALSE(DirectionsEnabled(*dialog));
  clock_->Advance(1'000'000);
  dialog->RunDueTimer();
  EXPECT_TRUE(DirectionsEnabled(*dialog));
  dialog->Button(CSt4Dlg::kWest)->click();
  EXPECT_EQ(port_.guides.back(), (std::pair<uint32_t, uint32_t>{3, 300}));
  dialog->Button(CSt4Dlg::kStop)->click();
  // A stop goes out as direction 4 with length 0, whatever the edit holds.
  EXPECT_EQ(port_.guides.back(), (std::pair<uint32_t, uint32_t>{4, 0}));
}

TEST_F(St4DialogTest, APulseRunningWhenTheDialogOpensKeepsTheDirectionsOff) {
  port_.running = true;
  std::unique_ptr<CSt4Dlg> dialog(Open());
  EXPECT_FALSE(DirectionsEnabled(*dialog));
  // The first check is due here but the port still reports 0, so it must leave the buttons off.
  clock_->Advance(100'000'000);
  dialog->RunDueTimer();
  EXPECT_FALSE(DirectionsEnabled(*dialog)) << "still running";
}

TEST_F(St4DialogTest, ADurationOutOfRangeIsRefusedWithTheBounds) {
  std::unique_ptr<CSt4Dlg> dialog(Open());
  // 99 and 60001 lie one outside each bound, and the last entry does not fit in 32 bits.
  for (const char* bad : {"99", "60001", "", "12x", "-200", "99999999999"}) {
    SCOPED_TRACE(bad);
    sink_.texts.clear();
    dialog->DurationEdit()->setText(bad);
    dialog->Button(CSt4Dlg::kSouth)->click();
    ASSERT_EQ(sink_.texts.size(), 1);
    EXPECT_EQ(sink_.texts[0], xlate_qformat("ids_intminmax", 100, 60000));
    EXPECT_TRUE(sink_.texts[0].contains("100") && sink_.texts[0].contains("60000"));
    EXPECT_EQ(sink_.icons[0], MessageIcon::Warning);
    EXPECT_EQ(dialog->focusWidget(), dialog->DurationEdit());
    EXPECT_FALSE(dialog->ShowingMessage());
  }
  EXPECT_TRUE(port_.guides.empty());
  EXPECT_TRUE(DirectionsEnabled(*dialog));
}

TEST_F(St4DialogTest, ClosingDuringAPulseStopsItAndKeepsTheDuration) {
  // Closing destroys the dialog, so a QPointer watches it; a unique_ptr would delete it a second
  // time.
  QPointer<CSt4Dlg> dialog = Open();
  dialog->DurationEdit()->setText("4500");
  dialog->Button(CSt4Dlg::kNorth)->click();
  ASSERT_TRUE(port_.running);
  dialog->reject();
  // No event loop runs in the test, so the deferred deletion has to be delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(port_.guides.back(), (std::pair<uint32_t, uint32_t>{4, 0}));
  EXPECT_FALSE(port_.running);
  // The fallback of -1 tells a missing entry from a stored one.
  EXPECT_EQ(profile_.GetProfileInt("Settings", "St4DlgDuration", -1), 4500);
}

TEST_F(St4DialogTest, WithoutAGuidePortEveryButtonDoesNothing) {
  // The state is now empty rather than 0, which must not be taken for a running pulse.
  port_.present = false;
  std::unique_ptr<CSt4Dlg> dialog(Open());
  EXPECT_TRUE(DirectionsEnabled(*dialog));
  dialog->Button(CSt4Dlg::kNorth)->click();
  dialog->Button(CSt4Dlg::kStop)->click();
  EXPECT_TRUE(port_.guides.empty());
  EXPECT_TRUE(DirectionsEnabled(*dialog));
  EXPECT_TRUE(sink_.texts.isEmpty());
}

}  // namespace
}  // namespace kestrix
