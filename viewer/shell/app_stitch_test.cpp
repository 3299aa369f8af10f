// The started program's Stitch command over its open images: the options wizard with
// its image page as the start-up connects it, the progress dialog and pixwork's
// stitching, ending in a new image window; a cancelled wizard opens nothing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>
#include <QWizard>

#include "app.h"
#include "image_frames.h"
#include "imaging/dib_fixtures.h"
#include "main_frame.h"
#include "modal_helper.h"
#include "open_documents.h"
#include "pixwork/pixwork_test_pictures.h"
#include "process_commands.h"
#include "recording_message_sink.h"
#include "started_program_fixture.h"
#include "stitch_wizard.h"
#include "tab_group_area.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

// A 24-bit picture of a part of a scene.
Dib Crop(const cv::Mat& scene, const cv::Rect& part) {
  // Starts from a black picture of the part's size and overwrites its pixels below. The part must
  // lie inside the scene.
  Dib d = fixtures::Rgb24Filled(part.width, part.height, 0, 0, 0);
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x) {
      // cv::Mat::at takes the row first and the column second, the reverse of SetByte's order.
      const cv::Vec3b bgr = scene.at<cv::Vec3b>(part.y + y, part.x + x);
      // Channels are copied by index, so their order in the scene is kept.
      for (int c = 0; c < 3; ++c) fixtures::SetByte(d, x, y, c, bgr[c]);
    }
  return d;
}

class ProgramStitch : public StartedProgramTest {
 protected:
  size_t Windows() { return Frame()->TabGroups()->Children().size(); }
  QAction* Command(int id) {
    // The signal goes out first, so that its handlers can refresh the action before the caller
    // reads or triggers it.
    emit Frame()->CommandStatesDue();
    return Frame()->Action(id);
  }
};

TEST_F(ProgramStitch, TwoOverlappingCropsStitchIntoOneNewImageWindow) {
  const cv::Mat scene = pixwork_test::Scene(800, 400, 17);
  const int width = 500;
  // The crops cover columns 0 to 499 and 300 to 799 of the scene, so they share 200 columns.
  for (int x : {0, 300}) {
    ASSERT_TRUE(OpenDibAsNewImage(Frame(), Crop(scene, cv::Rect(x, 0, width, 400))));
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(Windows(), 2u);
  ASSERT_TRUE(Command(kStitchCmd)->isEnabled()) << "two open images offer stitching";
  RecordingMessageSink boxes;

  bool cancelled_sheet = false;
  // Must be set up before the trigger, since the sheet is handled while the command is still
  // running.
  WhenModalOpens([&](QDialog* d) {
    auto* sheet = qobject_cast<CStitchPropertySheet*>(d);
    if (!sheet) return;
    // The flag records that the sheet came up with its page; without it, a command that did
    // nothing would also leave two windows.
    cancelled_sheet = sheet->ImagePage() != nullptr;
    sheet->ImagePage()->Picker()->Add(true);
    sheet->button(QWizard::NextButton)->click();
    // Rejected after the first page was left with an image picked, so the cancel comes in the
    // middle of the wizard.
    sheet->reject();
  });
  Command(kStitchCmd)->trigger();
  ASSERT_TRUE(cancelled_sheet) << "the command runs the sheet with its image page";
  QCoreApplication::processEvents();
  EXPECT_EQ(Windows(), 2u) << "a cancelled wizard stitches nothing";

  bool finished_sheet = false;
  WhenModalOpens([&](QDialog* d) {
    auto* sheet = qobject_cast<CStitchPropertySheet*>(d);
    if (!sheet) return;
    sheet->ImagePage()->findChild<QPushButton*>("1445")->click();
    sheet->button(QWizard::NextButton)->click();
    // A flat projection and looser confidences than the shipped ones, which synthetic
    // crops of this size do not reach.
    sheet->Option1Page()->Combo(CStitchOption1Page::kWraptype)->setCurrentIndex(0);
    sheet->Option1Page()->Combo(CStitchOption1Page::kSeamFinder)->setCurrentIndex(1);
    sheet->button(QWizard::NextButton)->click();
    // This value is looked for in the profile at the end, as "matchconf" 30.
    sheet->Option2Page()->Slider(CStitchOption2Page::kMatchConf)->setValue(30);
    sheet->Option2Page()->Slider(CStitchOption2Page::kConfThresh)->setValue(50);
    sheet->button(QWizard::FinishButton)->click();
    finished_sheet = true;
  });
  Command(kStitchCmd)->trigger();
  ASSERT_TRUE(finished_sheet);
  // A message box also ends the wait, so a failed stitch shows its text in the next assertion
  // instead of just running out of time.
  ASSERT_TRUE(WaitFor([&] { return Windows() == 3u || !boxes.shown.empty(); }));
  ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
  ASSERT_EQ(Windows(), 3u) << "the panorama's window";
  // The new window is expected to be the active one, so its view holds the panorama.
  QWidget* child = Frame()->TabGroups()->ActiveChild();
  ASSERT_NE(child, nullptr);
  auto* view = child->findChild<CScopeView*>();
  ASSERT_NE(view, nullptr);
  const Dib& panorama = view->Picture();
  ASSERT_TRUE(panorama);
  EXPECT_EQ(panorama.bitCount(), 24);
  // The two crops together span 800 columns, so the width must be above 500 and below 900; the
  // exact figure is left open.
  EXPECT_GT(panorama.width(), unsigned(width)) << "wider than either crop";
  EXPECT_LT(panorama.width(), 900u);
  // With -1 as the fallback, a stored 0 can be told from a value that was not written.
  EXPECT_EQ(state_.profile->GetProfileInt("Stitch", "Wraptype", -1), 0)
      << "the pages left wrote their values";
  EXPECT_EQ(state_.profile->GetProfileInt("Stitch", "matchconf", -1), 30);
}

}  // namespace
}  // namespace kestrix
