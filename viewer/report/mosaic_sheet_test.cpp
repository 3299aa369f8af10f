// The layout sheet as a user works it: the image list's buttons and the grid they
// leave, the page-set page's fields, font and size options, and Apply handing out the
// composed pages in order (or refusing a layout with a message and keeping the sheet).
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/test_message_sink.h"
#include "imaging/dib_fixtures.h"
#include "mosaic_sheet.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Every test gets its own settings, printer and message sink, so the program-wide settings and an
// installed printer have no part in the results. The sheets are locals of the tests and end before
// the pictures and the printer they point to.
class MosaicSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pictures differ in their first argument, 12 to 15, and in their last, 0 to 180, so a
    // mix-up shows when pages are compared.
    for (int i = 0; i < 4; ++i) pictures_.push_back(fixtures::Rgb24Filled(12 + i, 10, 20, 40, uint8_t(60 * i)));
    printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setResolution(300);
    printer_->setPageSize(QPageSize(QPageSize::A4));
  }

  // deliver collects the pages in the order they arrive. page_setup answers in place of the
  // dialog: an empty answer_ plays a cancelled one, a set answer_ becomes the printer's layout.
  // The lambdas hold this, so the services must not outlive the fixture.
  MosaicServices Services() {
    MosaicServices s;
    s.deliver = [this](Dib page) { pages_.push_back(std::move(page)); };
    s.settings = &settings_;
    s.printing.printer = printer_.get();
    s.printing.page_setup = [this](QWidget*, QPrinter& printer) {
      ++setups_;
      if (!answer_) return false;
      printer.setPageLayout(*answer_);
      return true;
    };
    return s;
  }

  std::unique_ptr<CMosaicSheet> Sheet() {
    std::vector<std::pair<QString, const Dib*>> entries;
    const char* paths[] = {"/data/a.png", "", "/data/b.tif", "/data/c.bmp", "0004"};
    int p = 0;
    // The index moves on for the empty path too, so b.tif gets pictures_[2] and c.bmp
    // pictures_[3]; the fifth entry, 0004, wraps round to pictures_[0]. The pointers lead into the
    // fixture, so the local vector may end with this function.
    for (const char* path : paths) entries.emplace_back(QString::fromLatin1(path), &pictures_[size_t(p++ % 4)]);
    return std::make_unique<CMosaicSheet>(entries, Services());
  }

  // Changing the selection sends the list's signal, so the buttons are up to date when this
  // returns.
  static void Pick(QListWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int r : rows) list->item(r)->setSelected(true);
  }
  // Selecting everything first makes the first key replace the old text. Key events are needed
  // because OnEdit hangs on textEdited, which setText does not send. Each key brings one call, so
  // typing 12 passes 1 and then 12.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  static QStringList Items(QListWidget* list) {
    QStringList out;
    for (int r = 0; r < list->count(); ++r) out << list->item(r)->text();
    return out;
  }
  // Reads the two edits and not the sheet's grid, so it also proves that ShowGrid ran.
  static QString Grid(CMosaicSheet& s) {
    return s.PagesetPage()->Edit(CPagePageset::kRows)->text() + "x" +
           s.PagesetPage()->Edit(CPagePageset::kColumns)->text();
  }

  std::vector<Dib> pictures_;
  std::unique_ptr<QPrinter> printer_;
  std::optional<QPageLayout> answer_;
  int setups_ = 0;
  MosaicPageSettings settings_;
  std::vector<Dib> pages_;
  RecordingMessageSink messages_;
};

TEST_F(MosaicSheetTest, OpensOnTheNamedEntriesWithTheTextsOfTheLanguageTable) {
  auto sheet = Sheet();
  EXPECT_EQ(sheet->windowTitle(), xlate_qstring("ids_mosaicimages"));
  EXPECT_EQ(sheet->Tabs()->tabText(0), xlate_qstring("ids_mosaicimage"));
  EXPECT_EQ(sheet->Tabs()->tabText(1), xlate_qstring("ids_mosaicpar"));
  CPageImgList& list = *sheet->ImagePage();
  EXPECT_EQ(Items(list.Available()), (QStringList{"a.png", "b.tif", "c.bmp", "0004"})) << "no empty path";
  EXPECT_TRUE(list.Available()->selectedItems().isEmpty());
  EXPECT_FALSE(list.Button(CPageImgList::kAdd)->isEnabled());
  EXPECT_TRUE(list.Button(CPageImgList::kAddAll)->isEnabled());
  EXPECT_FALSE(list.Button(CPageImgList::kRemove)->isEnabled());
  EXPECT_FALSE(list.Button(CPageImgList::kClear)->isEnabled());
  EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
  CPagePageset& set = *sheet->PagesetPage();
  EXPECT_TRUE(set.Check(CPagePageset::kAuto)->isChecked());
  EXPECT_TRUE(set.Check(CPagePageset::kQuarter)->isChecked());
  EXPECT_TRUE(set.Option(CPagePageset::kPrinterSize)->isChecked());
  EXPECT_FALSE(set.Edit(CPagePageset::kRows)->isEnabled());
  EXPECT_EQ(set.Edit(CPagePageset::kTitle)->text(), "Title");
  EXPECT_EQ(set.Edit(CPagePageset::kRowSpacing)->text(), "10");
  EXPECT_EQ(set.Edit(CPagePageset::kWidth)->text(), "1024");
  EXPECT_EQ(set.Edit(CPagePageset::kHeight)->text(), "1280");
  EXPECT_EQ(set.Text(CPagePageset::kFontText)->text(), QApplication::font("QMenu").family() + "  12");
}

TEST_F(MosaicSheetTest, AddAlwaysRegridsWhileAddAllAndRemoveRegridOnlyWithAuto) {
  auto sheet = Sheet();
  CPageImgList& list = *sheet->ImagePage();
  CPagePageset& set = *sheet->PagesetPage();
  set.Check(CPagePageset::kAuto)->click();  // off: the grid is the user's
  EXPECT_TRUE(set.Edit(CPagePageset::kRows)->isEnabled());
  Type(set.Edit(CPagePageset::kRows), "5");
  Type(set.Edit(CPagePageset::kColumns), "6");
  EXPECT_EQ(sheet->grid, (MosaicGrid{5, 6}));
  Pick(list.Available(), {0, 2});
  EXPECT_TRUE(list.Button(CPageImgList::kAdd)->isEnabled());
  list.Button(CPageImgList::kAdd)->click();
  EXPECT_EQ(Grid(*sheet), "1x2") << "Add>> replaces the grid even with Auto off";
  EXPECT_TRUE(list.Available()->selectedItems().isEmpty());
  EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
  // Only the rows change here; the 2 columns come from the grid Add made, which gives the 3x2
  // below.
  Type(set.Edit(CPagePageset::kRows), "3");
  list.Button(CPageImgList::kAddAll)->click();
  EXPECT_EQ(sheet->selected.size(), 6u);
  EXPECT_EQ(Grid(*sheet), "3x2") << "Add all>> leaves it";
  // The list now reads a.png, c.bmp, a.png, b.tif, c.bmp, 0004. Rows 1 and 5 take out the first
  // c.bmp and 0004; the exact order left over would show an index shifted by the first removal.
  Pick(list.Selected(), {1, 5});
  list.Button(CPageImgList::kRemove)->click();
  EXPECT_EQ(Items(list.Selected()), (QStringList{"a.png", "a.png", "b.tif", "c.bmp"}));
  EXPECT_EQ(Grid(*sheet), "3x2") << "Remove leaves it";
  // With Auto on again both follow the count.
  set.Check(CPagePageset::kAuto)->click();
  // Switching Auto on regrids at once for the four pictures: 2 rows of 3 columns, with two cells
  // left over.
  EXPECT_EQ(Grid(*sheet), "2x3");
  list.Button(CPageImgList::kAddAll)->click();
  EXPECT_EQ(Grid(*sheet), "3x3");  // eight
  Pick(list.Selected(), {0});
  list.Button(CPageImgList::kRemove)->click();
  EXPECT_EQ(Grid(*sheet), "3x3");  // seven: still 2 + 1 columns
  list.Button(CPageImgList::kClear)->click();
  // Clear puts back a default MosaicGrid, one row by one column, without counting pictures.
  EXPECT_EQ(Grid(*sheet), "1x1");
  EXPECT_TRUE(sheet->selected.empty());
  EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
  EXPECT_FALSE(list.Button(CPageImgList::kClear)->isEnabled());
}

TEST_F(MosaicSheetTest, GridEditsOutsideOneTo100000WarnAndKeepTheValue) {
  auto sheet = Sheet();
  CPagePageset& set = *sheet->PagesetPage();
  // Auto has to be off, since a disabled edit takes no typing.
  set.Check(CPagePageset::kAuto)->click();
  Type(set.Edit(CPagePageset::kColumns), "4");
  EXPECT_EQ(sheet->grid.columns, 4);
  EXPECT_TRUE(messages_.texts.isEmpty());
  // The minus sign of -3 arrives as a text of its own, so one value can bring several messages;
  // the checks look at the last.
  for (const char* typed : {"0", "-3", "x"}) {
    Type(set.Edit(CPagePageset::kColumns), typed);
    EXPECT_EQ(sheet->grid.columns, 4) << typed;
    ASSERT_FALSE(messages_.texts.isEmpty()) << typed;
    EXPECT_EQ(messages_.texts.back(), xlate_qformat("ids_intminmax", 1, 100000));
    EXPECT_EQ(messages_.icons.back(), MessageIcon::Warning);
  }
  messages_.texts.clear();
  // The prefixes 1 to 100000 are stored in turn; the seventh key makes 1000001, which is refused
  // with the single message counted below.
  Type(set.Edit(CPagePageset::kColumns), "1000001");  // every prefix up to 100000 is taken
  EXPECT_EQ(sheet->grid.columns, 100000);
  EXPECT_EQ(messages_.texts.size(), 1);
  Type(set.Edit(CPagePageset::kRows), "100000");
  EXPECT_EQ(sheet->grid.rows, 100000);
}

TEST_F(MosaicSheetTest, ApplyHandsOutEachPageInOrderOnlyWhenSomethingChanged) {
  auto sheet = Sheet();
  CPageImgList& list = *sheet->ImagePage();
  CPagePageset& set = *sheet->PagesetPage();
  // The round trip shows that OnDefaultSize leaves printer_size alone: the second click brings the
  // printer's pixels into the fields.
  set.Option(CPagePageset::kDefaultSize)->click();
  set.Option(CPagePageset::kPrinterSize)->click();
  // The sheet starts with quarter size on, hence true. For A4, 8.27 inches wide, this is 8270 *
  // 300 / 4000 = 620 pixels, so the width cannot be confused with the default 1024.
  const QSize printer_size = PrinterPageSize(PaperThousandths(*printer_), 300, 300, true);
  EXPECT_EQ(set.Edit(CPagePageset::kWidth)->text(), QString::number(printer_size.width()));
  EXPECT_NE(printer_size.width(), 1024);
  set.Option(CPagePageset::kDefaultSize)->click();
  EXPECT_EQ(set.Edit(CPagePageset::kWidth)->text(), "1024");
  EXPECT_EQ(set.Edit(CPagePageset::kHeight)->text(), "1280");
  EXPECT_FALSE(set.Button(CPagePageset::kChange)->isEnabled());
  EXPECT_FALSE(set.Check(CPagePageset::kQuarter)->isEnabled());
  EXPECT_TRUE(set.Edit(CPagePageset::kWidth)->isEnabled());
  set.Check(CPagePageset::kAuto)->click();
  list.Button(CPageImgList::kAddAll)->click();  // four
  list.Button(CPageImgList::kAddAll)->click();  // eight
  Pick(list.Selected(), {7});
  list.Button(CPageImgList::kRemove)->click();  // seven
  Type(set.Edit(CPagePageset::kRows), "2");
  Type(set.Edit(CPagePageset::kColumns), "2");
  Type(set.Edit(CPagePageset::kFooter), "lot 9");
  EXPECT_EQ(settings_.footer, "lot 9") << "the edits go into the page settings as they change";
  ASSERT_TRUE(sheet->ApplyButton()->isEnabled());
  sheet->ApplyButton()->click();
  // Seven pictures on a 2 x 2 grid fill four cells on the first page and three on the second.
  ASSERT_EQ(pages_.size(), 2u);
  for (const Dib& page : pages_) {
    EXPECT_EQ(page.width(), 1024u);
    EXPECT_EQ(page.height(), 1280u);
    EXPECT_EQ(page.bitCount(), 24);
  }
  EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
  EXPECT_FALSE(sheet->changed);
  // Page 1 and page 2 as the painter makes them, in that order.
  MosaicComposition c;
  c.page = settings_;
  c.font = sheet->PageFont();
  c.images = sheet->selected;
  // The request repeats what OnApply builds, with the typed grid and the font height of 16, so the
  // expected pages come from the same layout and painter.
  LayoutRequest r{.images = 7, .automatic = false, .grid = {2, 2}, .page = settings_,
                  .title_height = MosaicTitleHeight(c.font), .font_height = 16};
  c.layout = ComputePageLayout(r);
  for (int p = 0; p < 2; ++p)
    EXPECT_EQ(fixtures::Pixels(pages_[size_t(p)]), fixtures::Pixels(ComposeMosaicPage(c, p))) << "page " << p + 1;
  // Nothing changed since: Apply and OK draw nothing more.
  EXPECT_TRUE(sheet->Apply());
  EXPECT_EQ(pages_.size(), 2u);
}

TEST_F(MosaicSheetTest, RefusedLayoutsSayWhyDrawNothingAndKeepTheSheetOpen) {
  // Each case leaves one reason to refuse. The first has no budget limit but asks for 100000 x
  // 100000 cells on a 1024 x 1280 page, far less than a pixel each. The second puts one picture in
  // one cell, so just the budget is left.
  const struct {
    const char* what;
    int rows, columns;
    uint64_t budget;
    QString text;
  } cases[] = {
      {"a grid finer than the page", 100000, 100000, 0, xlate_qstring("ids_mosaicnoroom")},
      {"a page past the memory budget", 1, 1, 9175079, xlate_qformat("ids_mosaictoolarge", 1024, 1280)},
  };
  for (const auto& c : cases) {
    MosaicServices s = Services();
    s.memory_budget = c.budget;
    std::vector<std::pair<QString, const Dib*>> entries{{"a.png", &pictures_[0]}};
    CMosaicSheet sheet(entries, s);
    sheet.ImagePage()->Button(CPageImgList::kAddAll)->click();
    CPagePageset& set = *sheet.PagesetPage();
    set.Check(CPagePageset::kAuto)->click();
    Type(set.Edit(CPagePageset::kRows), QString::number(c.rows));
    Type(set.Edit(CPagePageset::kColumns), QString::number(c.columns));
    // Emptied here so that the single message counted below is the one from Apply.
    messages_.texts.clear();
    // accept hides a dialog that it closes, so the sheet must be showing first for the isVisible
    // check to mean anything.
    sheet.show();
    sheet.ApplyButton()->click();
    EXPECT_TRUE(pages_.empty()) << c.what;
    ASSERT_EQ(messages_.texts.size(), 1) << c.what;
    EXPECT_EQ(messages_.texts[0], c.text) << c.what;
    EXPECT_FALSE(c.text.isEmpty());
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled()) << c.what << ": still to be applied";
    sheet.accept();  // OK refuses the same way
    EXPECT_TRUE(sheet.isVisible()) << c.what;
    sheet.hide();
  }
}

TEST_F(MosaicSheetTest, TheChosenFontNamesItsSizeAndSetsTheCaptionRoom) {
  MosaicServices s = Services();
  QFont offered;
  s.choose_font = [&offered](QWidget*, const QFont& current) -> std::optional<QFont> {
    offered = current;
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(13.4);  // 17.87 pixels at 96 dpi: 18, which is 13.5 points: 14
    return font;
  };
  std::vector<std::pair<QString, const Dib*>> entries{{"a.png", &pictures_[0]}};
  CMosaicSheet sheet(entries, s);
  EXPECT_EQ(sheet.PageFont().pixelSize(), 16);
  sheet.PagesetPage()->Button(CPagePageset::kFont)->click();
  EXPECT_EQ(offered.pixelSize(), 16) << "the dialog starts from the sheet's font";
  EXPECT_EQ(sheet.PageFont().family(), "DejaVu Serif");
  EXPECT_EQ(std::abs(sheet.font.lfHeight), 18);
  EXPECT_EQ(sheet.PagesetPage()->Text(CPagePageset::kFontText)->text(), "DejaVu Serif  14");
  // OnFont does call NoteChange, but with an empty selection changed stays false.
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled()) << "nothing selected: nothing to apply";
}

}  // namespace
}  // namespace kestrix
