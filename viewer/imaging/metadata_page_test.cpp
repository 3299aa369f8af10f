/*
 * Drives the metadata page and its dialogs as real widgets against an in-memory profile, and
 * checks the page title width function. The page tests build a PageFixture, act through OnClick,
 * OnDoubleClick or synthetic key and mouse events, then compare the store, the rows and the
 * modified flag. A test that puts keywords straight into the store calls FillList() before it
 * counts on their rows. Callbacks that steer a modal dialog are registered before the double click
 * that may open it. The last test can also save pictures of the page and dialogs.
 */
#include "imaging/metadata_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

#include "imaging/edit_dlg.h"
#include "imaging/fits_add_dlg.h"
#include "imaging/fits_dlg.h"
#include "imaging/metadata_store.h"
#include "imaging/page_title_width.h"
#include "imaging/raw_dlg.h"
#include "imaging/ser_dlg.h"
#include "modal_helper.h"
#include "profile_store.h"
#include "qt_test_print.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace {

using kestrix::Edition;
using kestrix::MetadataStore;

// The field table is built before OnInitDialog(), so the page starts with its field rows in place.
// Keywords are left out, and a test that needs them adds its own.
struct PageFixture {
  explicit PageFixture(Edition edition) : store(edition), page(store, profile) {
    store.BuildFieldTable();
    page.resize(700, 500);
    page.OnInitDialog();
  }
  int RowOf(std::string_view key) const {
    for (int r = 0; r < page.List()->topLevelItemCount(); ++r) {
      const int v = page.RowValue(r);
      if (v >= CMetadataPage::kFieldBase &&
          store.fields()[size_t(v - CMetadataPage::kFieldBase)].key == key)
        return r;
    }
    return -1;
  }
  int Rows() const { return page.List()->topLevelItemCount(); }
  // The page holds references to the profile and the store, so both are declared ahead of it:
  // members are built in this order and destroyed in reverse.
  MemoryProfileStore profile;
  MetadataStore store;
  CMetadataPage page;
};

// Looked up instead of fixed because the standard edition has no FITS column: the box is in column
// 1 there and in column 2 in the astronomy edition.
int EnColumn(const CMetadataPage& page) {
  const auto& c = page.Columns();
  return int(std::find(c.begin(), c.end(), CMetadataPage::Column::En) - c.begin());
}

TEST(CMetadataPage, StandardEditionShowsItsThirteenFieldsOnly) {
  PageFixture f(Edition::kStandard);
  ASSERT_EQ(f.Rows(), 13);
  // The thirteen standard fields are the first thirteen of the table, so row and table position
  // agree and row 12 has identity 267.
  for (int r = 0; r < 13; ++r) EXPECT_EQ(f.page.RowValue(r), CMetadataPage::kFieldBase + r);
  EXPECT_EQ(f.page.List()->columnCount(), 4);
  EXPECT_EQ(f.page.List()->headerItem()->text(0), QStringLiteral("EXIF"));
  EXPECT_EQ(EnColumn(f.page), 1);
  EXPECT_EQ(f.page.Description()->text(), xlate_qstring("ids_metadescmicro"));

  f.store.AddFitsKeyword("SITE", "dome", "str", true);  // kept, but never listed here
  f.page.FillList();
  EXPECT_EQ(f.Rows(), 13);
  int asked = 0;
  // The comma expression counts the question and answers yes, so a page that wrongly asked would
  // also go on to delete, and both checks below would notice.
  f.page.askYesNo = [&](QWidget*, const QString&) { return ++asked, true; };
  f.page.List()->setCurrentItem(f.page.List()->topLevelItem(12));
  QTest::keyClick(f.page.List(), Qt::Key_Delete);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(f.store.keywords().size(), 1u);
  EXPECT_FALSE(f.page.IsModified());
}

TEST(CMetadataPage, AstronomyEditionListsFieldsKeywordsAndTheAddingRow) {
  PageFixture f(Edition::kAstronomy);
  f.store.AddFitsKeyword("SITE", "dome", "str", true);
  f.store.AddFitsKeyword("N", "12", "int", false);
  f.page.FillList();
  // Rows 0 to 60 are fields, 61 and 62 the keywords with identities 1 and 2, and 63 the adding row
  // with identity 0.
  ASSERT_EQ(f.Rows(), 61 + 2 + 1);
  EXPECT_EQ(f.page.RowValue(61), 1);
  EXPECT_EQ(f.page.RowValue(62), 2);
  EXPECT_EQ(f.page.RowValue(63), 0);
  EXPECT_EQ(f.page.List()->headerItem()->text(0), QStringLiteral("FITS"));
  EXPECT_EQ(EnColumn(f.page), 2);
  // Widths in percent of the laid-out client width less 3 px on each side.
  f.page.show();
  QApplication::processEvents();
  const int client = f.page.List()->viewport()->width() - 6;
  // The shares add up to 175 percent, so the columns together are wider than the list. The
  // division drops fractions: a client width of 694 gives the first column 104, not 104.1.
  const int percents[] = {15, 20, 10, 50, 80};
  for (int c = 0; c < 5; ++c)
    EXPECT_EQ(f.page.List()->columnWidth(c), client * percents[c] / 100) << c;
}

TEST(CMetadataPage, AClickOnTheBoxSwitchesTheRowAndNothingElseDoes) {
  PageFixture f(Edition::kAstronomy);
  f.store.AddFitsKeyword("SITE", "dome", "str", true);
  f.page.FillList();
  const int en = EnColumn(f.page);
  const int copyright = f.RowOf("copyright");
  f.page.OnClick(copyright, en + 1);
  // Neither click may set the modified flag: the first hits the column right of the box, the
  // second the right column in a row without a box.
  f.page.OnClick(f.Rows() - 1, en);  // the adding row has no box
  EXPECT_TRUE(f.store.Enabled("copyright"));
  EXPECT_FALSE(f.page.IsModified());
  f.page.OnClick(copyright, en);
  EXPECT_FALSE(f.store.Enabled("copyright"));
  // Row 61 follows the 61 fields, so it is the first keyword: identity 1 on the page, element 0 in
  // the store's vector.
  f.page.OnClick(61, en);
  EXPECT_FALSE(f.store.keywords()[0].en);
  EXPECT_TRUE(f.page.IsModified());

  // The real mouse road: a click in the middle of the box cell.
  QTreeWidget* list = f.page.List();
  // visualRect() answers in viewport coordinates, so row 0 is scrolled into view first and the
  // click goes to the viewport rather than to the list. Row 0 is the automatic field "model",
  // which shows that automatic fields can be switched off although their values can't be edited.
  list->scrollToTop();
  const QRect cell = list->visualRect(list->model()->index(0, en));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(f.store.fields()[0].en, false);
}

TEST(CMetadataPage, DoubleClicksOnAutomaticFieldsTheBoxOrBelowTheRowsOpenNothing) {
  PageFixture f(Edition::kAstronomy);
  bool opened = false;
  for (auto [row, column] : {std::pair{f.RowOf("model"), 3},
                             std::pair{f.RowOf("observer"), EnColumn(f.page)}, std::pair{-1, 0}}) {
    // Registered before the double click because a modal dialog would hold up OnDoubleClick()
    // until it closes. Rejecting it lets the test fail on the flag instead of hanging.
    WhenModalOpens([&](QDialog* d) {
      opened = true;
      d->reject();
    });
    f.page.OnDoubleClick(row, column);
    QApplication::processEvents();
    EXPECT_FALSE(opened) << "row " << row;
  }
}

// One dialog session covers both outcomes: 91 exceeds the latitude limit of 90 and leaves the
// dialog open with one message, then the second text is accepted. The store receives "12.5S"
// without the outer blanks but not turned into a signed number.
TEST(CMetadataPage, EditingAFieldStoresTheTextAsTypedAfterItsCheck) {
  PageFixture f(Edition::kAstronomy);
  RecordingMessageSink messages;
  WhenModalOpens([&](QDialog* d) {
    auto* dlg = static_cast<CEditDlg*>(d);
    dlg->Edit()->setText(QStringLiteral("91"));
    dlg->OnOK();  // refused, stays open
    dlg->Edit()->setText(QStringLiteral(" 12.5S "));
    dlg->OnOK();
  });
  f.page.OnDoubleClick(f.RowOf("latitude"), 3);
  EXPECT_EQ(messages.texts, QStringList{xlate_qstring("ids_outofrange")});
  EXPECT_EQ(f.store.FindField("latitude").value, "12.5S");
  EXPECT_TRUE(f.page.IsModified());
}

TEST(CEditDlg, ValuesAreCheckedByTypeAndRange) {
  struct Case {
    const char* type;
    const char* min;
    const char* max;
    const char* text;
    const char* message;  // null: accepted
  };
  // Two messages are told apart: ids_inputv for text that doesn't fit the type, such as "12.5W" as
  // a latitude, "1,5" as a real or "12.0" as an int, and ids_outofrange for a readable number
  // beyond a bound, such as 10.5 with a maximum of 10. An empty text passes even for a real.
  const Case cases[] = {
      {"latitude", "-90", "90", "91", "ids_outofrange"},
      {"latitude", "-90", "90", "12.5S", nullptr},
      {"latitude", "-90", "90", "12.5W", "ids_inputv"},
      {"longitude", "-180", "180", "W10.30.00", nullptr},
      {"real", "", "", "1.5e3", nullptr},
      {"real", "", "", "1,5", "ids_inputv"},
      {"real", "0", "10", "10.5", "ids_outofrange"},
      {"real", "0", "10", "-0.1", "ids_outofrange"},
      {"int", "", "", "12", nullptr},
      {"int", "", "", "12.0", "ids_inputv"},
      {"int", "1", "5", "6", "ids_outofrange"},
      {"int", "", "", "+7", nullptr},
      {"real", "", "", "", nullptr},
      {"", "", "", "anything", nullptr},
      {"str", "", "", "12abc", nullptr},
  };
  for (const Case& c : cases) {
    RecordingMessageSink messages;
    // An empty string in the table stands for a missing bound and is passed on as nullopt, not as
    // an empty text.
    const auto bound = [](const char* s) {
      return *s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt;
    };
    CEditDlg dlg(QString(), QString::fromLatin1(c.type), bound(c.min), bound(c.max));
    dlg.OnInitDialog();
    dlg.Edit()->setText(QString::fromUtf8(c.text));
    EXPECT_EQ(dlg.Validate(), c.message == nullptr) << c.type << " " << c.text;
    EXPECT_EQ(messages.texts, c.message ? QStringList{xlate_qstring(c.message)} : QStringList())
        << c.text;
    // The result text is compared only for accepted input, where it has to equal what was typed.
    if (!c.message) {
      EXPECT_EQ(dlg.text, QString::fromUtf8(c.text));
    }
  }
}

TEST(CFitsAddDlg, RefusesBadNamesExistingNamesAndValuesOfTheWrongType) {
  MetadataStore store(Edition::kAstronomy);
  store.BuildFieldTable();
  store.AddFitsKeyword("SITE", "dome", "str", true);
  struct Case {
    const char* name;
    int type;
    const char* value;
    const char* message;  // null: accepted
    bool focusOnValue;
  };
  // Names are limited to eight letters or digits, so nine letters, "A_B" and "A-B" are refused.
  // The comparison with existing names respects case: "site" passes beside "SITE". Blanks around
  // name and value are trimmed before the check, and an empty value suits even an int.
  const Case cases[] = {
      {"", 0, "", "ids_inputv", false},         {"ABCDEFGHI", 0, "", "ids_inputv", false},
      {"A_B", 0, "", "ids_inputv", false},      {"A-B", 0, "", "ids_inputv", false},
      {"SITE", 0, "", "ids_fitssame", false},   {"site", 0, "x", nullptr, false},
      {"N", 2, "12x", "ids_inputv", true},      {"N", 1, "1.5.2", "ids_inputv", true},
      {" Seeing ", 1, " 1.5 ", nullptr, false}, {"N", 2, "", nullptr, false},
  };
  // Follows the order of the type list, so a case's index picks both the entry to select and the
  // type text to expect.
  const char* types[] = {"str", "real", "int"};
  for (const Case& c : cases) {
    RecordingMessageSink messages;
    CFitsAddDlg dlg(store);
    dlg.show();
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.TypeList()->currentIndex(), 0);
    dlg.NameEdit()->setText(QString::fromLatin1(c.name));
    dlg.TypeList()->setCurrentIndex(c.type);
    dlg.ValueEdit()->setText(QString::fromLatin1(c.value));
    EXPECT_EQ(dlg.Validate(), c.message == nullptr) << c.name;
    EXPECT_EQ(messages.texts, c.message ? QStringList{xlate_qstring(c.message)} : QStringList())
        << c.name;
    if (c.message) {
      // After a refusal the focus has to be in the input at fault: the value for a type mismatch,
      // otherwise the name.
      EXPECT_EQ(dlg.focusWidget(), c.focusOnValue ? dlg.ValueEdit() : dlg.NameEdit()) << c.name;
    } else {
      EXPECT_EQ(dlg.keyword, QString::fromLatin1(c.name).trimmed());
      EXPECT_EQ(dlg.value, QString::fromLatin1(c.value).trimmed());
      EXPECT_EQ(dlg.type, QString::fromLatin1(types[c.type]));
    }
  }
}

TEST(CMetadataPage, AnAddedKeywordReachesTheProfileOnlyWhenThePageIsApplied) {
  PageFixture f(Edition::kAstronomy);
  WhenModalOpens([](QDialog* d) {
    auto* dlg = static_cast<CFitsAddDlg*>(d);
    dlg->NameEdit()->setText(QStringLiteral("SEEING"));
    dlg->TypeList()->setCurrentIndex(1);
    dlg->ValueEdit()->setText(QStringLiteral("1.5"));
    dlg->OnOK();
  });
  // The adding row is the last one, so its index is taken from the current row count and moves
  // down as keywords are added.
  f.page.OnDoubleClick(f.Rows() - 1, 0);
  ASSERT_EQ(f.store.keywords().size(), 1u);
  EXPECT_EQ(f.store.keywords()[0].type, "real");
  EXPECT_TRUE(f.store.keywords()[0].en);
  EXPECT_EQ(f.Rows(), 61 + 1 + 1);
  EXPECT_TRUE(f.page.IsModified());
  EXPECT_FALSE(
      f.profile.GetProfileBinary("Metadata", "save2").has_value());  // the sheet was cancelled

  // A field's own keyword passes the dialog but the store refuses it quietly.
  WhenModalOpens([](QDialog* d) {
    auto* dlg = static_cast<CFitsAddDlg*>(d);
    dlg->NameEdit()->setText(QStringLiteral("GAIN"));
    dlg->OnOK();
  });
  f.page.OnDoubleClick(f.Rows() - 1, 0);
  EXPECT_EQ(f.store.keywords().size(), 1u);

  f.page.OnApply();
  // A second store starts without keywords, so what it holds after loading must have come through
  // the profile. Its field table is built first, as loading compares names with the fields'
  // keywords.
  MetadataStore reloaded(Edition::kAstronomy);
  reloaded.BuildFieldTable();
  reloaded.LoadFitsKeywords(f.profile);
  ASSERT_EQ(reloaded.keywords().size(), 1u);
  EXPECT_EQ(reloaded.keywords()[0].name, "SEEING");
}

TEST(CMetadataPage, DeletingTheOnlyKeywordLeavesFieldsAndTheAddingRow) {
  PageFixture f(Edition::kAstronomy);
  f.store.AddFitsKeyword("SITE", "dome", "str", true);
  f.page.FillList();
  QTreeWidget* list = f.page.List();
  QString asked;
  bool answer = false;
  // Records the question, then returns the current value of answer, so the same hook serves the No
  // and the Yes round.
  f.page.askYesNo = [&](QWidget*, const QString& text) { return asked = text, answer; };
  list->setCurrentItem(list->topLevelItem(61));
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(asked, xlate_qstring("ids_deleteitem"));
  EXPECT_EQ(f.store.keywords().size(), 1u);  // answered No

  answer = true;
  // The current item isn't set again: after a No the keyword row must still be current for this
  // key press to reach it.
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_TRUE(f.store.keywords().empty());
  ASSERT_EQ(f.Rows(), 62);
  EXPECT_EQ(f.page.RowValue(61), 0);
  EXPECT_TRUE(f.page.IsModified());

  asked.clear();  // the adding row and field rows are never deleted
  // Row 61 held the keyword before and is now the adding row; row 5 is a field. The hook would
  // still answer yes here, so an empty text proves that no question came up.
  for (int row : {61, 5}) {
    list->setCurrentItem(list->topLevelItem(row));
    QTest::keyClick(list, Qt::Key_Delete);
  }
  EXPECT_TRUE(asked.isEmpty());
}

TEST(PageTitleWidth, TheWidestTitleButNeverBelowSixtyFour) {
  const QFontMetrics metrics(QApplication::font());
  EXPECT_EQ(GetPageTitleWidth({}), 64);
  EXPECT_EQ(GetPageTitleWidth({QStringLiteral("A"), QStringLiteral("B")}), 64);
  const QString longTitle = QStringLiteral("Miscellaneous options of the program");
  // Makes sure the title really exceeds the minimum in the font in use; otherwise the check below
  // could not tell the widest title from the floor of 64.
  ASSERT_GT(metrics.horizontalAdvance(longTitle), 64);
  EXPECT_EQ(GetPageTitleWidth({QStringLiteral("Metadata"), longTitle, QStringLiteral("Files")}),
            metrics.horizontalAdvance(longTitle));
}

// Paints one cell into a small image so that states can be compared pixel by pixel. The magenta
// ground makes unpainted areas equal in each image and easy to spot.
QImage Cell(const CMetadataPage& page, int row, int column, bool selected) {
  QImage image(60, 20, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  QPainter painter(&image);
  QStyleOptionViewItem option;
  option.initFrom(page.List());
  // Set after initFrom(), which fills in the widget's own rectangle and state; the other way
  // round, the cell rectangle and the selected flag would be lost.
  option.rect = image.rect();
  if (selected) option.state |= QStyle::State_Selected;
  page.DrawCell(painter, option, row, column);
  return image;
}

TEST(CMetadataPage, CellsDrawTheBoxStateTheSelectionAndTheTexts) {
  PageFixture f(Edition::kAstronomy);
  const int en = EnColumn(f.page);
  const int row = f.RowOf("observer");
  const QImage on = Cell(f.page, row, en, false);
  // Changed in the store alone, without FillList(), so the cell has to read the box state when it
  // is painted.
  f.store.SetFieldEnabled("observer", false);
  EXPECT_NE(Cell(f.page, row, en, false), on);
  const QImage selected = Cell(f.page, row, 4, true);
  // A pixel close to the corner shows the background, not the label.
  EXPECT_EQ(selected.pixelColor(1, 1), f.page.List()->palette().highlight().color());
  EXPECT_NE(Cell(f.page, row, 4, false),
            Cell(f.page, f.RowOf("model"), 4, false));  // different labels

  // Pictures for review (KX_SCREENSHOT_DIR=<folder>).
  const QString folder = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  // The rest only writes pictures and checks nothing, so a normal run ends here.
  if (folder.isEmpty()) return;
  f.store.AddFitsKeyword("SEEING", "1.5", "real", true);
  f.page.FillList();
  f.page.show();
  QApplication::processEvents();
  f.page.grab().save(QDir(folder).filePath(QStringLiteral("metadata_page.png")));
  MemoryProfileStore profile;
  kestrix::RawSaveOptions current = kestrix::DefaultRawSaveOptions();
  current.layout[3].bytes = 2;
  CRawDlg raw(false, 12, current, profile);
  CFitsDlg fits(false, 12, profile);
  CSerDlg ser(profile);
  CEditDlg edit(QStringLiteral("12.5S"), QStringLiteral("latitude"), std::nullopt, std::nullopt);
  CFitsAddDlg add(f.store);
  const std::pair<QDialog*, const char*> dialogs[] = {{&raw, "raw_dlg"},
                                                      {&fits, "fits_dlg"},
                                                      {&ser, "ser_dlg"},
                                                      {&edit, "edit_dlg"},
                                                      {&add, "fits_add_dlg"}};
  raw.OnInitDialog();  // before showing, as exec() does
  fits.OnInitDialog();
  ser.OnInitDialog();
  edit.OnInitDialog();
  add.OnInitDialog();
  for (auto [dialog, name] : dialogs) {
    dialog->show();
    QApplication::processEvents();
    dialog->grab().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
  }
}

}  // namespace
