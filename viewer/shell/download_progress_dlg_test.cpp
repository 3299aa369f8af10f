// The URL fetch under its progress dialog, against the loopback server (offscreen).
#include "download_progress_dlg.h"

#include "loopback_server.h"
#include "progress_dlg.h"
#include "imaging/memory_budget.h"
#include "recording_message_sink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

namespace kestrix {
namespace {

class FetchDialog : public ::testing::Test {
 protected:
  // The server is started once and shared by the tests of this suite.
  static void SetUpTestSuite() {
    const char* t = std::getenv("OSTREL_TEST_TMP");
    server_ = new updater::testing::LoopbackServer(
        std::string(t ? t : "/tmp/download_progress_dlg_test") + "/server", true);
  }
  static void TearDownTestSuite() { delete server_; }
  static updater::testing::LoopbackServer* server_;
};
updater::testing::LoopbackServer* FetchDialog::server_ = nullptr;

TEST_F(FetchDialog, DeliversTheBodyAndClosesWhateverTheSizeOrTiming) {
  // A tiny body usually ends before the dialog has painted; a larger one moves the bar.
  for (size_t n : {size_t{10}, size_t{3000000}}) {
    // Blocks until the dialog has closed, so a lost end message would show up here as a hang and
    // not as a failed check.
    const FetchedUrl f = FetchUrlWithProgress(nullptr, server_->Url("/body/" + std::to_string(n)),
                                              uint64_t(1) << 30, server_->ca_file());
    EXPECT_EQ(f.result, 0) << f.error_text;
    EXPECT_EQ(f.bytes.size(), n);
  }
}

TEST_F(FetchDialog, ImageUrlsStopAtTheImageMemoryBudget) {
  struct Case {
    uint64_t budget;
    size_t body;
    int result;
  };
  // With a budget of 4096, the body of 10 bytes fits, while the one of 100000 is refused and ends
  // with libcurl's write error, 23.
  for (const Case& c : {Case{4096, 10, 0}, Case{4096, 100000, 23}}) {
    SetImageMemoryBudget(c.budget);
    // Has to exist before the fetch, because the warning is raised inside FetchImageUrl.
    RecordingMessageSink sink;
    const FetchedUrl f = FetchImageUrl(nullptr, server_->Url("/body/" + std::to_string(c.body)), server_->ca_file());
    // The budget outlives the call, so it is set back before the next case or test runs.
    SetImageMemoryBudget(0);
    EXPECT_EQ(f.result, c.result) << f.error_text;
    EXPECT_EQ(f.bytes.size(), c.result == 0 ? c.body : 0);
    EXPECT_EQ(sink.shown.size(), c.result == 0 ? 0u : 1u);  // the failure is shown
  }
}

TEST_F(FetchDialog, HttpErrorDeliversNothingAndNamesTheStatus) {
  // Passing false for show_errors keeps the warning box away; the result and its text are then the
  // only report of the failure.
  const FetchedUrl f = FetchUrlWithProgress(nullptr, server_->Url("/status/404"), 1 << 20,
                                            server_->ca_file(), false);
  EXPECT_EQ(f.result, 22);
  EXPECT_TRUE(f.bytes.empty());
  EXPECT_NE(f.error_text.find("404"), std::string::npos);
}

TEST_F(FetchDialog, CancelDuringAStallEndsWithResult42) {
  // Press Cancel once the dialog runs; the server stays silent for 60 s meanwhile.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* dlg = qobject_cast<CProgressDlg*>(w); dlg && dlg->isVisible()) {
        // The button is looked up by its object name, which is the template's id for Cancel.
        dlg->findChild<QPushButton*>(QStringLiteral("2"))->click();
      }
    }
  });
  const FetchedUrl f = FetchUrlWithProgress(nullptr, server_->Url("/stall"), 1 << 20,
                                            server_->ca_file(), false);
  // A cancel arrives as a result of its own, so callers can tell it from a network failure.
  EXPECT_EQ(f.result, 42);
  EXPECT_TRUE(f.bytes.empty());
}

}  // namespace
}  // namespace kestrix
