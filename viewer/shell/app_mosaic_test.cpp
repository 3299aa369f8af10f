// The started program's "M&osaic...": the layout sheet over the open pictures, and
// Apply opening each composed page in an image window of its own, in order, each
// window made before the next page reaches the main frame.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app.h"
#include "image_frames.h"
#include "imaging/dib_fixtures.h"
#include "main_frame.h"
#include "modal_helper.h"
#include "open_documents.h"
#include "process_commands.h"
#include "report/mosaic_sheet.h"
#include "started_program_fixture.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

// At each page message to the main frame, how many image views exist already.
class PageWatch : public QObject {
 public:
  explicit PageWatch(QWidget* frame) : frame_(frame) { frame->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (int(e->type()) != kPictureMessage) return false;
    views_at_page.push_back(frame_->findChildren<CScopeView*>().size());
    // The middle of the first cell of a 1021 x 1280 page of one row and two columns
    // lies inside its picture: which picture leads the page.
    const Dib& page = static_cast<PictureEvent*>(e)->dib;
    first_cell_red.push_back(page.width() == 1021 ? fixtures::Byte(page, 257, 1279 - 632, 2) : -1);
    return false;
  }
  std::vector<qsizetype> views_at_page;
  std::vector<int> first_cell_red;

 private:
  QWidget* frame_;
};

class ProgramMosaic : public StartedProgramTest {
 protected:
  void SetUp() override {
    StartedProgramTest::SetUp();
    ProgramMosaicSettings() = {};  // the page settings live as long as the process
  }
  static void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
};

TEST_F(ProgramMosaic, ApplyOpensEachPageInItsOwnImageWindowBeforeTheNextIsDrawn) {
  const uint8_t reds[] = {200, 120, 40};
  for (uint8_t red : reds) ASSERT_TRUE(OpenDibAsNewImage(Frame(), fixtures::Rgb24Filled(30, 20, 10, 90, red)));
  QCoreApplication::processEvents();
  const qsizetype before = Frame()->findChildren<CScopeView*>().size();
  ASSERT_EQ(before, 3);
  PageWatch watch(Frame());
  bool shown = false;
  WhenModalOpens([&](QDialog* dialog) {
    auto* sheet = qobject_cast<CMosaicSheet*>(dialog);
    ASSERT_TRUE(sheet);
    shown = true;
    EXPECT_EQ(sheet->available.size(), 3u);
    CPagePageset& set = *sheet->PagesetPage();
    set.Option(CPagePageset::kDefaultSize)->click();
    Type(set.Edit(CPagePageset::kWidth), "1021");  // rows padded to 3064 bytes
    sheet->ImagePage()->Button(CPageImgList::kAddAll)->click();
    set.Check(CPagePageset::kAuto)->click();
    Type(set.Edit(CPagePageset::kRows), "1");
    Type(set.Edit(CPagePageset::kColumns), "2");
    sheet->ApplyButton()->click();
    sheet->reject();
  });
  emit Frame()->CommandStatesDue();
  QAction* mosaic = Frame()->Action(kMosaicCmd);
  ASSERT_TRUE(Frame()->FileMenu());
  EXPECT_TRUE(Frame()->FileMenu()->actions().contains(mosaic)) << "a user reaches it through the File menu";
  EXPECT_TRUE(mosaic->isEnabled());
  mosaic->trigger();
  ASSERT_TRUE(shown);
  EXPECT_EQ(watch.views_at_page, (std::vector<qsizetype>{3, 4})) << "page 2 came after page 1's window";
  const QList<CScopeView*> views = Frame()->findChildren<CScopeView*>();
  ASSERT_EQ(views.size(), 5);
  std::vector<const Dib*> pages;
  for (CScopeView* v : views)
    if (v->Picture().width() == 1021) pages.push_back(&v->Picture());
  ASSERT_EQ(pages.size(), 2u);
  for (const Dib* page : pages) {
    EXPECT_EQ(page->bitCount(), 24);
    EXPECT_EQ(page->height(), 1280u);
    EXPECT_EQ(DibStride(*page), 3064u);
    EXPECT_EQ(page->header().biSizeImage, 3064u * 1280);
  }
  EXPECT_EQ(watch.first_cell_red, (std::vector<int>{200, 40})) << "pictures 1 and 2, then 3";
}

}  // namespace
}  // namespace kestrix
