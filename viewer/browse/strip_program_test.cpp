// The strip's commands in the started program, with its real image windows and
// dialogs: the colour composite of the selected pictures in the order they were
// selected, and Batch Save of the selected pictures only.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app.h"
#include "batch_save_command.h"
#include "browse/strip_commands.h"
#include "browse/thumbnail_strip.h"
#include "composite_dialog.h"
#include "image_frames.h"
#include "imaging/dib_fixtures.h"
#include "main_frame.h"
#include "open_documents.h"
#include "open_image_views.h"
#include "rastio/rastio.h"
#include "startup_fixture.h"
#include "tab_group_area.h"
#include "test_message_sink.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

class ProgramStrip : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    ASSERT_TRUE(files_.isValid());
    WriteBranding("", "");
    env_.child_frames = ImageFrameFactory(&state_);
    ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  }
  void TearDown() override {
    strip_.reset();
    RunShutdown(&state_);
    StartupTest::TearDown();
  }
  CMainFrame* Frame() { return state_.main_frame.get(); }
  // A picture file opened in an image window of the program.
  void Open(const char* name, const Dib& picture) {
    const QString path = files_.filePath(QString::fromUtf8(name));
    ASSERT_NE(Rastio_Save(QFile::encodeName(path).constData(), &picture.header(), nullptr), 0) << name;
    ASSERT_NE(OpenDocumentFile(Frame(), path), nullptr) << name;
  }
  CThumbnailView& Strip() {
    strip_ = std::make_unique<CThumbnailView>(nullptr, OpenImageViews::Current(), MainFrameLiveSource(Frame()));
    strip_->resize(600, 300);
    strip_->show();
    return *strip_;
  }
  void Click(size_t cell, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPoint at = strip_->Geometry().HitArea(strip_->CellRect(cell)).center();
    QTest::mouseClick(strip_->viewport(), Qt::LeftButton, mods, at);
  }
  composite::CDialogColorComposite* ImageComposite() {
    for (auto* d : Frame()->findChildren<composite::CDialogColorComposite*>())
      if (!d->Live() && d->HasWindow()) return d;
    return nullptr;
  }

  QTemporaryDir files_;
  std::unique_ptr<CThumbnailView> strip_;
};

TEST_F(ProgramStrip, TheCompositeDialogGetsTheChannelsInTheOrderTheCellsWereSelected) {
  Open("red.png", fixtures::Rgb24Filled(64, 48, 0, 0, 200));
  Open("green.png", fixtures::Rgb24Filled(64, 48, 0, 200, 0));
  Open("blue.png", fixtures::Rgb24Filled(64, 48, 200, 0, 0));
  CThumbnailView& s = Strip();
  ASSERT_EQ(s.Items().size(), 3u);
  // The third, then the first, then the second.
  Click(2);
  Click(0, Qt::ControlModifier);
  Click(1, Qt::ControlModifier);
  ASSERT_EQ(StripCommandEnabled(s, kStripCmdComposite), true);
  ASSERT_TRUE(RunStripCommand(s, Frame(), kStripCmdComposite));
  QCoreApplication::processEvents();
  composite::CDialogColorComposite* dialog = ImageComposite();
  ASSERT_NE(dialog, nullptr);
  QStringList order;
  for (const composite::CompositeChannel& channel : dialog->Scene().channels)
    order << QString::fromStdString(channel.name);
  EXPECT_EQ(order, (QStringList{"blue.png", "red.png", "green.png"}));
  // While the dialog is open the command is off.
  EXPECT_EQ(StripCommandEnabled(s, kStripCmdComposite), false);
  dialog->close();
  QCoreApplication::processEvents();
}

// Batch Save saves the selected pictures in their files and leaves the others alone.
TEST_F(ProgramStrip, BatchSaveSavesTheSelectedPicturesOnly) {
  Open("a.png", fixtures::Rgb24Filled(64, 48, 0, 0, 200));
  Open("b.png", fixtures::Rgb24Filled(64, 48, 0, 200, 0));
  Open("c.png", fixtures::Rgb24Filled(64, 48, 200, 0, 0));
  std::vector<CScopeView*> views;
  for (QWidget* window : Frame()->TabGroups()->Children()) views.push_back(window->findChild<CScopeView*>());
  ASSERT_EQ(views.size(), 3u);
  const auto bytes = [](const CScopeView* v) {
    QFile f(v->Path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  std::vector<QByteArray> before;
  for (CScopeView* v : views) {
    before.push_back(bytes(v));
    // A picture changed in the window: its file must be written again.
    DibGetBits(v->MutablePicture())[0] ^= 0xFF;
    v->SetModified(true);
  }
  CThumbnailView& s = Strip();
  Click(0);
  Click(2, Qt::ControlModifier);
  RecordingMessageSink boxes;
  ASSERT_EQ(StripCommandEnabled(s, kBatchSaveCmd), true);
  ASSERT_TRUE(RunStripCommand(s, Frame(), kBatchSaveCmd));
  QCoreApplication::processEvents();
  EXPECT_FALSE(views[0]->Flags() & CScopeView::kPictureModified);
  EXPECT_TRUE(views[1]->Flags() & CScopeView::kPictureModified) << "not selected";
  EXPECT_FALSE(views[2]->Flags() & CScopeView::kPictureModified);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_NE(bytes(views[0]), before[0]);
  EXPECT_EQ(bytes(views[1]), before[1]);
  EXPECT_NE(bytes(views[2]), before[2]);
}

}  // namespace
}  // namespace kestrix
