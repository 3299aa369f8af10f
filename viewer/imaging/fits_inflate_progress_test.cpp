// The open's wait for the FITS helper on the user-interface thread: the windows answer
// while the helper is stopped, and Cancel in the progress window ends it.
#include "imaging/fits_inflate_progress.h"

#include "imaging/dib_fixtures.h"
#include "imaging/fits_files.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrix {
namespace {

// Anything an earlier run left under this name is deleted first, so a stale file cannot stand in
// for one this run failed to write.
std::string Folder(const std::string& name) {
  const char* dir = std::getenv("OSTREL_TEST_TMP");
  const std::filesystem::path p = std::filesystem::path(dir ? dir : "/tmp") / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

// The helper path, the waiter and the time limit are set through free functions and outlast a
// single test, so TearDown hands each an empty value again.
class FitsHelperProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFitsInflaterPath(KX_FITS_INFLATER);
    SetFitsHelperWaiter(&WaitForFitsHelperWithProgress);
    picture_ = fixtures::Blank(6, 4, 24);
    fixtures::Noise(picture_, 4);
    compressed_ = Folder("fits_progress") + "/rice.fits";
    // A fatal failure in SetUp skips the test body, so no test runs against a file that was not
    // saved.
    ASSERT_EQ(SaveFitsImage(compressed_, picture_, {2, 0}, false), 0);
  }
  void TearDown() override {
    SetFitsHelperWaiter(nullptr);
    SetFitsInflaterPath({});
    SetFitsInflaterWallSeconds(0);
  }
  // With WNOHANG, waitpid returns 0 for a child still running and its pid for one that has ended
  // but was not reaped. Only -1 with ECHILD means there is no child. errno is copied before the
  // expectations run, since they may change it.
  static void ExpectNoChildLeft() {
    const pid_t left = ::waitpid(-1, nullptr, WNOHANG);
    const int error = errno;
    EXPECT_EQ(left, -1);
    EXPECT_EQ(error, ECHILD);
  }
  Dib picture_;
  std::string compressed_;
};

// An empty picture on either side counts as different, so a refused open cannot match.
bool SameDib(const Dib& a, const Dib& b) {
  return a && b && std::memcmp(&a.header(), &b.header(), 40) == 0 && fixtures::Pixels(a) == fixtures::Pixels(b);
}

TEST_F(FitsHelperProgress, AQuickHelperGivesThePictureWithoutAWindow) {
  bool shown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != nullptr) shown = true;
  });
  watch.start(1);
  EXPECT_TRUE(SameDib(OpenFitsImage(compressed_), picture_));
  EXPECT_FALSE(shown);
  ExpectNoChildLeft();
}

// The real helper, stopped before it starts its work (a stopped process spends no CPU
// time, so only the wall-clock limit, two minutes by default, would end it).
TEST_F(FitsHelperProgress, TheWindowsAnswerWhileTheHelperIsStoppedAndCancelEndsIt) {
  const std::string script = Folder("fits_progress_stopped") + "/helper.sh";
  // $$ is the shell's own pid, so the script stops itself and the exec line is reached only if
  // something continues it.
  std::ofstream(script, std::ios::trunc) << "#!/bin/sh\nkill -STOP $$\nexec '" << KX_FITS_INFLATER << "' \"$@\"\n";
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  SetFitsInflaterPath(script);

  int ticks = 0;
  int ticks_with_window = 0;
  bool clicked = false;
  QTimer ui;
  QObject::connect(&ui, &QTimer::timeout, [&] {
    ++ticks;
    auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    if (progress == nullptr || clicked) return;
    EXPECT_EQ(progress->objectName(), QLatin1String(kFitsHelperProgressName));
    // Ticks one to four only count; the fifth clicks. The window has then stayed up over several
    // timer rounds, not just one.
    if (++ticks_with_window < 5) return;
    auto* cancel = progress->findChild<QPushButton*>();
    // A failed assertion returns from the lambda only, and clicked stays false, so the next tick
    // tries again.
    ASSERT_NE(cancel, nullptr);
    clicked = true;
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  ui.start(10);
  // The timer's lambda runs inside this call, while the wait handles events.
  EXPECT_FALSE(OpenFitsImage(compressed_));
  EXPECT_TRUE(clicked) << "the user-interface thread did not answer while the helper was stopped";
  EXPECT_GE(ticks_with_window, 5);
  ExpectNoChildLeft();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // The next open runs normally.
  SetFitsInflaterPath(KX_FITS_INFLATER);
  EXPECT_TRUE(SameDib(OpenFitsImage(compressed_), picture_));
}

// The wall-clock limit still ends a helper nobody cancels.
TEST_F(FitsHelperProgress, TheWallClockLimitEndsAStoppedHelperWhileTheWindowsAnswer) {
  const std::string script = Folder("fits_progress_limit") + "/helper.sh";
  std::ofstream(script, std::ios::trunc) << "#!/bin/sh\nkill -STOP $$\n";
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  SetFitsInflaterPath(script);
  SetFitsInflaterWallSeconds(1);
  int ticks = 0;
  QTimer ui;
  QObject::connect(&ui, &QTimer::timeout, [&] { ++ticks; });
  ui.start(10);
  EXPECT_FALSE(OpenFitsImage(compressed_));
  EXPECT_GT(ticks, 0) << "the user-interface thread did not answer during the wait";
  ExpectNoChildLeft();
}

}  // namespace
}  // namespace kestrix
