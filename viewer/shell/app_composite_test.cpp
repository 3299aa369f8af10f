// The started program's colour composite: opened from an image view's command over the
// program's open pictures, its results shown through the main frame's real handler in
// one output window, Edit Dye List held off while it is open, F8 capturing only while
// the live composite is open, and the frame's closing and a live window's closing
// ending both compositions.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "app.h"
#include "colour_select_dialogs.h"
#include "composite_dialog.h"
#include "dye_list.h"
#include "image_frames.h"
#include "imaging/dib_fixtures.h"
#include "main_frame.h"
#include "modal_helper.h"
#include "open_documents.h"
#include "option_commands.h"
#include "started_program_fixture.h"
#include "tab_group_area.h"
#include "view/composite_dyeing.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using composite::CDialogColorComposite;

// Every test runs in a started program with its image frames, shut down afterwards.
class ProgramComposite : public StartedProgramTest {
 protected:
  CDialogColorComposite* Dialog(bool live) {
    for (CDialogColorComposite* d : Frame()->findChildren<CDialogColorComposite*>())
      if (d->Live() == live) return d;
    return nullptr;
  }
  CScopeView* ActiveView() {
    QWidget* child = Frame()->TabGroups()->ActiveChild();
    return child ? child->findChild<CScopeView*>() : nullptr;
  }
  // Pending events are run before the view is looked up, and the result comes from whichever child
  // is active then; null when the open fails.
  CScopeView* OpenPicture(Dib picture) {
    if (!OpenDibAsNewImage(Frame(), std::move(picture))) return nullptr;
    QCoreApplication::processEvents();
    return ActiveView();
  }
  // Takes the first source in the list and dyes it with `swatch`. The modal handler has to be in
  // place before OnAdd, which does not return until the dialog it opens is closed.
  static void Add(CDialogColorComposite& d, int swatch) {
    qobject_cast<QComboBox*>(d.Control(CDialogColorComposite::kSources))->setCurrentIndex(0);
    WhenModalOpens([swatch](QDialog* dialog) {
      static_cast<CDialogAddImage*>(dialog)->Swatch(swatch)->click();
      dialog->accept();
    });
    d.OnAdd();
    QCoreApplication::processEvents();
  }
  // Asks for fresh command states first, since a stale one would mislead isEnabled() and a
  // disabled QAction ignores trigger().
  QAction* Command(int id) {
    emit Frame()->CommandStatesDue();
    return Frame()->Action(id);
  }
};

// The pictures are flat greys of 60 and 100, so each channel's share of the result can be read
// from a single byte.
TEST_F(ProgramComposite, OpensOverTheOpenPicturesAndShowsItsResultInOneWindow) {
  {
    // The inner scope closes the file, so its text is written out before the program looks for it.
    QFile installed(QString::fromStdString(DyeListInstalledFile()));
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.write("Shipped\r\n461\t358\t0\t0\t255\tDAPI\r\n-1\t-1\t-1\t-1\t-1");
  }
  CScopeView* first = OpenPicture(fixtures::Grey8Filled(16, 12, 60));
  CScopeView* second = OpenPicture(fixtures::Grey8Filled(16, 12, 100));
  ASSERT_TRUE(first && second);
  // Shown to be enabled here, so that the disabled state further down can be put down to the
  // composite.
  ASSERT_TRUE(Command(kCmdDyeList)->isEnabled());
  CDialogColorComposite* image = Dialog(false);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(Dialog(true), nullptr);

  Command(kCmdColourComposite)->trigger();
  ASSERT_TRUE(image->HasWindow());
  EXPECT_TRUE(image->isVisible());
  EXPECT_EQ(image->Scene().channels.size(), 2u);
  EXPECT_TRUE(CompositeBusy(*first) && CompositeBusy(*second));
  EXPECT_FALSE(Command(kCmdDyeList)->isEnabled()) << "not while a composite window is shown";
  EXPECT_FALSE(Command(kCmdColourComposite)->isEnabled());

  // Counted with both pictures open: the first result must raise it by one and the second must not
  // raise it again.
  const size_t frames = Frame()->TabGroups()->Children().size();
  Add(*image, 1204);  // white
  ASSERT_EQ(Frame()->TabGroups()->Children().size(), frames + 1) << "a new window for the result";
  CScopeView* output = ActiveView();
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->Path(), xlate_qstring("ids_comp"));
  EXPECT_TRUE(output->CompositeOutput());
  EXPECT_EQ(image->Record()->target, output);
  EXPECT_EQ(fixtures::Pixels(output->Picture()), fixtures::Pixels(image->Record()->result));
  // White passes the grey through unchanged, so the first picture's 60 comes out as 60.
  EXPECT_EQ(fixtures::Byte(output->Picture(), 0, 0), 60);

  Add(*image, 1276);  // blue
  EXPECT_EQ(Frame()->TabGroups()->Children().size(), frames + 1) << "the same window again";
  // The blue byte adds up: 60 from the white channel and 100 from the second picture make 160.
  // Dyeing the first picture twice would have given 120.
  EXPECT_EQ(fixtures::Byte(output->Picture(), 0, 0, 0), 160);
  EXPECT_EQ(fixtures::Pixels(output->Picture()), fixtures::Pixels(image->Record()->result));

  image->CloseWindow();
  QCoreApplication::processEvents();
  EXPECT_FALSE(output->CompositeOutput());
  EXPECT_FALSE(CompositeBusy(*first));
  EXPECT_TRUE(Command(kCmdDyeList)->isEnabled());
}

TEST_F(ProgramComposite, TheFramesClosingEndsBothCompositesAndClosesTheirSources) {
  ASSERT_NE(OpenPicture(fixtures::Grey8Filled(8, 8, 10)), nullptr);
  ASSERT_NE(OpenPicture(fixtures::Grey8Filled(8, 8, 20)), nullptr);
  // Unmodified pictures raise no save question, which would otherwise hold up the closing.
  for (QWidget* child : Frame()->TabGroups()->Children()) child->findChild<CScopeView*>()->SetModified(false);
  Command(kCmdColourComposite)->trigger();
  CDialogColorComposite* image = Dialog(false);
  CDialogColorComposite* live = Dialog(true);
  ASSERT_TRUE(image->HasWindow());
  // With no window and no services the live composite opens without a video source, which is
  // enough to see it ended.
  ASSERT_TRUE(live->StartLive(nullptr, false, 8, 4, Frame(), {}));
  EXPECT_TRUE(Frame()->PrepareToClose());
  EXPECT_FALSE(image->HasWindow());
  EXPECT_FALSE(live->HasWindow());
  EXPECT_EQ(Frame()->TabGroups()->ChildCount(), 0) << "the held sources closed too";
}

TEST_F(ProgramComposite, ACancelledSaveQuestionKeepsTheCompositeAndItsSourcesHeld) {
  CScopeView* kept = OpenPicture(fixtures::Grey8Filled(8, 8, 10));
  ASSERT_NE(OpenPicture(fixtures::Grey8Filled(8, 8, 20)), nullptr);
  for (QWidget* child : Frame()->TabGroups()->Children()) child->findChild<CScopeView*>()->SetModified(false);
  // One modified picture out of two, so exactly one question is expected.
  kept->SetModified(true);
  Command(kCmdColourComposite)->trigger();
  CDialogColorComposite* image = Dialog(false);
  ASSERT_TRUE(image->HasWindow());
  int asked = 0;
  SetImageSaveQuestion([&asked](const char*) {
    ++asked;
    return SaveAnswer::Cancel;
  });
  EXPECT_FALSE(Frame()->PrepareToClose());
  // Taken out while `asked` still exists, since the handler holds a reference to that local.
  SetImageSaveQuestion({});
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(image->HasWindow()) << "the program stays, and so does the composite";
  EXPECT_TRUE(CompositeBusy(*kept)) << "held again";
  image->CloseWindow();
  kept->SetModified(false);
}

TEST_F(ProgramComposite, ALiveWindowClosingEndsTheCompositesBeforeItsEngineGoes) {
  auto* video = new CScopeFrame(kVideoKind);
  Frame()->TabGroups()->AddChild(video, QStringLiteral("Camera"));
  CDialogColorComposite* live = Dialog(true);
  ASSERT_TRUE(live->StartLive(video, false, 8, 4, Frame(), {}));
  ASSERT_TRUE(Frame()->TabGroups()->CloseChild(video));
  EXPECT_FALSE(live->HasWindow());
}

// The capture engine's hook as the live composite installs it, called on a thread.
struct HookedSource {
  // The hook and its context change together under the lock, so a delivery never pairs a new hook
  // with an old context. The function captures `this`, so the source must outlive the composite's
  // use of it.
  composite::CompositeLiveServices Services() {
    composite::CompositeLiveServices s;
    s.frameHook = [this](bool on, composite::CompositeFrameHook h, void* c) {
      std::lock_guard<std::mutex> hold(lock);
      hook = on ? h : nullptr;
      context = on ? c : nullptr;
      return int32_t(0);
    };
    return s;
  }
  // Calls the hook on another thread with the lock held, so taking the hook out waits until a
  // running call is done; a hook that called frameHook itself would deadlock. The join keeps
  // `frame` alive for the whole call.
  void Deliver(Dib frame) {
    std::thread([this, &frame] {
      std::lock_guard<std::mutex> hold(lock);
      if (hook) hook(context, DibGetBits(frame), int32_t(frame.width()), int32_t(frame.height()), 8, 0);
    }).join();
  }
  std::mutex lock;
  composite::CompositeFrameHook hook = nullptr;
  void* context = nullptr;
};

// Counts the F8 presses that reach it.
class F8Probe : public QWidget {
 public:
  int presses = 0;

 protected:
  // An F8 taken by the application's filter never gets here, so an unchanged count shows that it
  // was swallowed.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_F8) ++presses;
  }
};

TEST_F(ProgramComposite, F8CapturesOnlyWhileTheLiveCompositeIsOpen) {
  F8Probe probe;
  probe.show();
  QTest::keyClick(&probe, Qt::Key_F8);
  EXPECT_EQ(probe.presses, 1) << "F8 is an ordinary key without the composite";

  CDialogColorComposite* live = Dialog(true);
  HookedSource source;
  ASSERT_TRUE(live->StartLive(nullptr, false, 8, 4, Frame(), source.Services()));
  WhenModalOpens([](QDialog* dialog) {
    static_cast<CDialogAddImage*>(dialog)->Swatch(1174)->click();
    dialog->accept();
  });
  // OnDye has to run first: it gives the scene the channel that F8 then fills.
  live->OnDye();
  // A frame of the started size, 8 by 4, has to arrive before F8 so that there is something to
  // capture.
  source.Deliver(fixtures::Rgb24Filled(8, 4, 5, 6, 7));
  QTest::keyClick(&probe, Qt::Key_F8);
  EXPECT_EQ(probe.presses, 1) << "taken by the composite";
  ASSERT_EQ(live->Scene().channels.size(), 1u);
  EXPECT_TRUE(live->Scene().channels[0].HasImage()) << "captured";

  live->CloseWindow();
  QTest::keyClick(&probe, Qt::Key_F8);
  EXPECT_EQ(probe.presses, 2);
}

}  // namespace
}  // namespace kestrix
