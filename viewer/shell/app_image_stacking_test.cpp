// The started program's "Image Stacking...": the chosen video plays through the bound
// sibling library's player, and the average of its frames opens in a new image window;
// Cancel while it plays opens nothing.
#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "app.h"
#include "frame_open_handlers.h"
#include "image_frames.h"
#include "imaging/dib_fixtures.h"
#include "main_frame.h"
#include "modal_helper.h"
#include "rastio/dib_layout.h"
#include "stacking_dialog.h"
#include "startup_fixture.h"
#include "tab_group_area.h"
#include "vgrab.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

class ProgramImageStacking : public StartupTest {
 protected:
  static constexpr int kWidth = 120, kHeight = 90;

  void SetUp() override {
    StartupTest::SetUp();
    WriteBranding("", "");
    env_.child_frames = ImageFrameFactory(&state_);
    ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  }
  void TearDown() override {
    RunShutdown(&state_);
    StartupTest::TearDown();
  }
  CMainFrame* Frame() { return state_.main_frame.get(); }

  // Bottom-up rows of a textured picture (blurred noise), which the matcher can align.
  static std::vector<uint8_t> Textured() {
    const size_t stride = size_t(dib_layout::Stride(kWidth, 24));
    std::mt19937 rng(5);
    std::vector<int> noise(size_t(kWidth) * kHeight);
    for (int& v : noise) v = int(rng() % 256);
    std::vector<uint8_t> rows(stride * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        int sum = 0;
        for (int d = -2; d <= 2; ++d) sum += noise[size_t(y) * kWidth + size_t(std::clamp(x + d, 0, kWidth - 1))];
        const int v = std::min(255, sum / 10 + ((x / 20 + y / 20) % 2) * 100);
        uint8_t* p = &rows[size_t(y) * stride + size_t(x) * 3];
        p[0] = uint8_t(v), p[1] = uint8_t(255 - v), p[2] = uint8_t(v / 2);
      }
    return rows;
  }
  // A lossless video of `count` copies of `rows`.
  QString Video(const std::vector<uint8_t>& rows, int count) {
    const QString path = videos_.filePath(QStringLiteral("still.avi"));
    HVgrabAvi avi = vgrab_avi_open(path.toUtf8().constData(), kWidth, kHeight, -1, 25.0);
    EXPECT_NE(avi, nullptr);
    for (int i = 0; i < count; ++i) EXPECT_EQ(vgrab_avi_write(avi, rows.data()), 0);
    vgrab_avi_close(avi);
    return path;
  }
  // Runs the command: the open-file dialog chooses `path`; `on_stacking` is asked
  // every millisecond while the stacking dialog runs, until it answers true.
  void Run(const QString& path, std::function<bool(CStackingDlg*)> on_stacking) {
    WhenModalOpens([path](QDialog* d) {
      auto* files = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(files, nullptr);
      files->selectFile(path);
      d->accept();  // QFileDialog::accept: takes the selected file
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
      auto* dialog = qobject_cast<CStackingDlg*>(QApplication::activeModalWidget());
      if (dialog && on_stacking && on_stacking(dialog)) poll.stop();
    });
    poll.start(1);
    Frame()->Action(kImageStackingCmd)->trigger();
    QCoreApplication::processEvents();
  }

  QTemporaryDir videos_;
};

TEST_F(ProgramImageStacking, TheAverageOfTheVideoOpensInANewImageWindow) {
  const std::vector<uint8_t> rows = Textured();
  const size_t before = Frame()->TabGroups()->Children().size();
  Run(Video(rows, 2), nullptr);
  ASSERT_EQ(Frame()->TabGroups()->Children().size(), before + 1);
  QWidget* child = Frame()->TabGroups()->ActiveChild();
  auto* view = child ? child->findChild<CScopeView*>() : nullptr;
  ASSERT_NE(view, nullptr);
  const Dib& picture = view->Picture();
  ASSERT_EQ(picture.width() * 1000 + picture.height(), size_t(kWidth) * 1000 + kHeight);
  EXPECT_EQ(picture.bitCount(), 24);
  EXPECT_EQ(picture.header().biXPelsPerMeter, 0);
  EXPECT_EQ(std::vector<uint8_t>(DibGetBits(picture), DibGetBits(picture) + rows.size()), rows);
}

TEST_F(ProgramImageStacking, CancelWhilePlayingOpensNothing) {
  const size_t before = Frame()->TabGroups()->Children().size();
  bool cancelled = false;
  Run(Video(Textured(), 30), [&cancelled](CStackingDlg* dialog) {
    if (dialog->FrameCount() < 1) return false;
    cancelled = dialog->FrameCount() < 30;
    dialog->findChild<QPushButton*>(QString::number(CStackingDlg::kCancel))->click();
    return true;
  });
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(Frame()->TabGroups()->Children().size(), before);
}

}  // namespace
}  // namespace kestrix
