// The started program's closing takes the line profile window with the main frame,
// and with it a log that is still being written.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <vector>

#include "app.h"
#include "profile_source.h"
#include "profile_window.h"
#include "startup_fixture.h"
#include "view/view_services.h"

namespace kestrix {
namespace {

// Whether this process holds a descriptor of the file.
bool HoldsOpen(const QString& path) {
  const QString target = QFileInfo(path).canonicalFilePath();
  for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
    if (fd.symLinkTarget() == target) return true;
  return false;
}

TEST_F(StartupTest, ClosingTheMainFrameDestroysTheProfileWindowAndClosesItsLog) {
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* frame = state_.main_frame.get();
  // As the program's start-up connects the window.
  InstallProfileWindow(TheViewServices(), &state_.image_settings, frame);
  state_.shutdown.destroy_profile_window = DestroyProfileWindow;

  QWidget live;
  SetProfileCallback([&live](QWidget* view, std::vector<COLORREF16>& samples, int64_t* context) -> int32_t {
    if (view != &live) return -1;
    samples = {{4, 4, 4}, {9, 9, 9}};
    *context = 0;
    return 255;
  });
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("live.log"));
  ProfileWindowSeams seams;
  seams.savePath = [&path](QWidget*, const QString&, const QString&) { return path; };
  seams.now = [] { return QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 6)); };
  SetProfileWindowSeams(seams);

  ShowProfileWindow();
  CProfileDlg* window = ProfileWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parentWidget(), frame);
  window->SetSourceView(&live, true);
  window->UpdateProfile();
  window->RunCommand(CProfileDlg::kLog);
  ASSERT_TRUE(window->LogOpen());
  EXPECT_TRUE(HoldsOpen(path));

  RunShutdown(&state_);
  EXPECT_EQ(ProfileWindow(), nullptr);
  EXPECT_FALSE(HoldsOpen(path));
  QFile log(path);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(log.readAll(), QByteArray("20250102T03:04:05.006\r\n: 3,9\r\n"));  // grey 4 truncates to 3
  SetProfileCallback({});
  SetProfileWindowSeams({});
}

}  // namespace
}  // namespace kestrix
