// The page size from a printer (Qt's PDF printer at 300 dpi, its page setup answered
// with US Letter), and the composed pages painted onto it: poppler's pdfinfo and
// pdftotext read the file back as the independent check of the layout.
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "foundation/test_message_sink.h"
#include "imaging/dib_fixtures.h"
#include "mosaic_sheet.h"

namespace kestrix {
namespace {

// Letter is 8.5 x 11 inches, so at 300 dpi the paper is 2550 x 3300 pixels. Zero margins leave the
// full sheet to the layout.
QPageLayout Letter() {
  return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// The printer starts on A4, so the Letter sizes expected below can come only from a page layout
// set later.
std::unique_ptr<QPrinter> PdfPrinter() {
  auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setResolution(300);
  printer->setPageSize(QPageSize(QPageSize::A4));
  return printer;
}

class MosaicPrinterSize : public ::testing::Test {
 protected:
  void SetUp() override {
    printer_ = PdfPrinter();
    MosaicServices s;
    s.settings = &settings_;
    s.printing.printer = printer_.get();
    s.printing.page_setup = [this](QWidget*, QPrinter& printer) {
      // An empty answer_ plays the user cancelling the dialog: the printer is left as it was and
      // false goes back to the sheet.
      if (!answer_) return false;
      printer.setPageLayout(*answer_);
      return true;
    };
    sheet_ = std::make_unique<CMosaicSheet>(std::vector<std::pair<QString, const Dib*>>{}, s);
  }
  CPagePageset& Page() { return *sheet_->PagesetPage(); }
  QString Size() {
    return Page().Edit(CPagePageset::kWidth)->text() + " x " + Page().Edit(CPagePageset::kHeight)->text();
  }

  std::unique_ptr<QPrinter> printer_;
  std::optional<QPageLayout> answer_ = Letter();
  MosaicPageSettings settings_;
  // Declared last so that it is destroyed first: the services given to the sheet point to the
  // printer, the settings and, through the callback, answer_.
  std::unique_ptr<CMosaicSheet> sheet_;
};

TEST_F(MosaicPrinterSize, ChangeTakesThePaperAtThePrintersResolutionWholeOrQuartered) {
  Page().Check(CPagePageset::kQuarter)->click();  // off
  Page().Button(CPagePageset::kChange)->click();
  // The paper is kept in thousandths of an inch: 8500 x 300 / 1000 = 2550 and 11000 x 300 / 1000 =
  // 3300.
  EXPECT_EQ(Size(), "2550 x 3300");
  EXPECT_EQ(Page().Text(CPagePageset::kPaperText)->text(), "8500 x 11000");
  EXPECT_EQ(settings_.width, 2550);
  EXPECT_EQ(settings_.height, 3300);
  // Quartering divides with truncation, so the way back loses what 4 did not divide.
  Page().Check(CPagePageset::kQuarter)->click();  // on
  EXPECT_EQ(Size(), "637 x 825");
  Page().Check(CPagePageset::kQuarter)->click();  // off
  EXPECT_EQ(Size(), "2548 x 3300");
  EXPECT_EQ(settings_.width, 2548);
  Page().Check(CPagePageset::kQuarter)->click();  // on
  Page().Button(CPagePageset::kChange)->click();
  EXPECT_EQ(Size(), "637 x 825") << "8500 x 300 / 4000 = 637.5";
  // A cancelled page setup changes nothing.
  answer_.reset();
  Page().Check(CPagePageset::kQuarter)->click();
  Page().Button(CPagePageset::kChange)->click();
  // 2548 is 637 x 4 from switching the quartering off. Taking the paper again would have given
  // 2550, so this value shows that the cancelled setup recomputed nothing.
  EXPECT_EQ(Size(), "2548 x 3300");
  EXPECT_EQ(Page().Text(CPagePageset::kPaperText)->text(), "8500 x 11000");
}

// The printer's size has to survive a switch to the default size and an edit by hand, and come
// back when its option is chosen again.
TEST_F(MosaicPrinterSize, UsePrintersSizeTakesThePrinterValuesAndLocksTheEdits) {
  Page().Check(CPagePageset::kQuarter)->click();
  Page().Button(CPagePageset::kChange)->click();
  Page().Option(CPagePageset::kDefaultSize)->click();
  EXPECT_EQ(Size(), "1024 x 1280");
  EXPECT_TRUE(Page().Edit(CPagePageset::kWidth)->isEnabled());
  // A typed width replaces the default, so the 2550 below must be written anew by the option.
  Page().Edit(CPagePageset::kWidth)->setText("777");
  Page().Option(CPagePageset::kPrinterSize)->click();
  EXPECT_EQ(Size(), "2550 x 3300");
  EXPECT_EQ(settings_.width, 2550);
  EXPECT_FALSE(Page().Edit(CPagePageset::kWidth)->isEnabled());
  EXPECT_FALSE(Page().Edit(CPagePageset::kHeight)->isEnabled());
  // With the edits locked, the paper and the quartering are still open to change.
  EXPECT_TRUE(Page().Button(CPagePageset::kChange)->isEnabled());
  EXPECT_TRUE(Page().Check(CPagePageset::kQuarter)->isEnabled());
}

// Runs a poppler tool; its standard output, or a failure naming the package.
QString Poppler(const QString& tool, const QStringList& arguments) {
  QProcess p;
  p.start(tool, arguments);
  // waitForFinished also returns false when the tool could not be started. The function returns a
  // value, so the fatal ASSERT macros cannot be used in it: it records the failure and returns an
  // empty string, which WordsOf turns into no pages.
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << tool.toStdString() << " did not run (scripts/install-deps installs poppler-utils): "
                  << p.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A word's box in points, measured from the top left corner of the page with y growing downwards.
struct Word {
  double x_min, y_min, x_max, y_max;
};
// Per page, the words pdftotext -bbox finds, by text.
std::vector<std::multimap<QString, Word>> WordsOf(const QString& html) {
  std::vector<std::multimap<QString, Word>> pages;
  // One pattern matches both kinds of tag in document order: a page tag starts a new map, and the
  // words after it go into that map. Captures 1 to 4 are the box and 5 is the text; a page tag
  // leaves them empty.
  static const QRegularExpression token(
      QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
  for (auto it = token.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(0).startsWith(QLatin1String("<page"))) {
      pages.emplace_back();
    } else if (!pages.empty()) {
      // A multimap keeps words that occur more than once on a page.
      pages.back().emplace(m.captured(5),
                           Word{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                m.captured(4).toDouble()});
    }
  }
  return pages;
}

// Checks printing from the finished file: the pages are composed in 300 dpi pixels, printed to
// PDF, and the word positions read back in points are compared with the cells of the layout.
TEST(MosaicPrintRoad, SevenPicturesOnATwoByTwoGridPrintTwoLetterPagesWhereTheLayoutPutThem) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::unique_ptr<QPrinter> printer = PdfPrinter();
  printer->setPageLayout(Letter());
  const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
  printer->setOutputFileName(pdf);

  std::vector<Dib> pictures;
  for (int i = 0; i < 7; ++i) pictures.push_back(fixtures::Rgb24Filled(40 + 10 * i, 30, uint8_t(i * 30), 80, 160));
  MosaicComposition c;
  c.page.width = 2550;
  c.page.height = 3300;
  c.page.title = QStringLiteral("Plates");
  c.page.footer = QStringLiteral("lot9");
  c.font = QFont(QStringLiteral("DejaVu Sans"));
  // A size in pixels keeps the text height tied to the page's pixels, in step with the caption
  // room of 48 below.
  c.font.setPixelSize(48);
  c.font_height = 48;
  for (int i = 0; i < 7; ++i) c.images.push_back({QStringLiteral("n%1.png").arg(i + 1), &pictures[size_t(i)]});
  LayoutRequest r{.images = 7, .automatic = false, .grid = {2, 2}, .page = c.page,
                  .title_height = MosaicTitleHeight(c.font), .font_height = 48};
  c.layout = ComputePageLayout(r);
  ASSERT_EQ(c.layout.pages, 2);
  ASSERT_TRUE(PrintMosaicPages(*printer, c));
  printer.reset();  // the file is complete

  const QString info = Poppler(QStringLiteral("pdfinfo"), {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
  // 612 x 792 points is 8.5 x 11 inches at 72 to the inch; the A4 the printer started with would
  // read about 595 x 842.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts")))) << info.toStdString();

  const auto pages = WordsOf(Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
  ASSERT_EQ(pages.size(), 2u);
  // The first printer is gone by now, so a second one with the same resolution supplies the text
  // widths.
  auto printer_metrics = PdfPrinter();
  const QFontMetrics metrics(c.font, printer_metrics.get());
  // Points per printer pixel, 0.24: the page width 2550 becomes 612 and the height 3300 becomes
  // 792. The tolerance of 1 point used below is about 4 pixels.
  const double pt = 72.0 / 300;
  const auto word = [&pages](int page, const char* text) -> std::optional<Word> {
    const auto it = pages[size_t(page)].find(QString::fromLatin1(text));
    if (it == pages[size_t(page)].end()) return std::nullopt;
    return it->second;
  };
  // Halves the text width in whole pixels as PaintMosaicPage does, and converts to points
  // afterwards.
  const auto left_of_centred = [&](int centre, const QString& text) {
    return (centre - metrics.horizontalAdvance(text) / 2) * pt;
  };
  for (int p = 0; p < 2; ++p) {
    const auto title = word(p, "Plates");
    ASSERT_TRUE(title) << "page " << p + 1;
    EXPECT_NEAR(title->x_min, left_of_centred(1275, c.page.title), 1.0);
    EXPECT_NEAR(title->y_min, 0, 1.0);
    const auto footer = word(p, "lot9");
    ASSERT_TRUE(footer);
    EXPECT_NEAR(footer->x_min, left_of_centred(1275, c.page.footer), 1.0);
    EXPECT_NEAR(footer->y_max, 792, 1.0);
    // The spaces in the page number split it into two words, "Pg." and "1/2". The second shows
    // that the number ends at the right edge, the first that it starts one text width before it.
    const auto number = word(p, p == 0 ? "1/2" : "2/2");
    ASSERT_TRUE(number) << "page " << p + 1;
    EXPECT_NEAR(number->x_max, 612, 1.0);
    EXPECT_NEAR(number->y_max, 792, 1.0);
    const auto pg = word(p, "Pg.");
    ASSERT_TRUE(pg);
    EXPECT_NEAR(pg->x_min, (2550 - metrics.horizontalAdvance(MosaicPageNumber(p + 1, 2))) * pt, 1.0);
    const MosaicPage& laid = c.layout.page_list[size_t(p)];
    for (size_t k = 0; k < laid.cells.size(); ++k) {
      const QString name = c.images[laid.images[k]].name;
      const auto caption = word(p, name.toLatin1().constData());
      ASSERT_TRUE(caption) << name.toStdString() << " on page " << p + 1;
      const RECT& cell = laid.cells[k];
      // Each caption is looked up by the image index of its cell, so a picture placed in the wrong
      // cell or on the wrong page fails here.
      EXPECT_NEAR(caption->x_min, left_of_centred(cell.left + (cell.right - cell.left) / 2, name), 1.0)
          << name.toStdString();
      EXPECT_NEAR(caption->y_max, cell.bottom * pt, 1.0) << name.toStdString();
    }
  }
  // Page 2 uses the same cell positions again, so the names also have to be absent from the other
  // page.
  EXPECT_FALSE(word(0, "n5.png")) << "page 1 holds four pictures";
  EXPECT_FALSE(word(1, "n1.png"));
}

}  // namespace
}  // namespace kestrix
