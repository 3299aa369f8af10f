/*
 * Drives the FITS, SER and raw option dialogs by calling their load, defaults and OK steps
 * directly, mostly without showing them. Each test gives the dialog a fresh in-memory profile and
 * reads it back afterwards, with -1 as the fallback that means nothing was written. OnInitDialog()
 * comes first in each case, since it fills the lists that the later steps select from and read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include "imaging/fits_dlg.h"
#include "imaging/raw_dlg.h"
#include "imaging/ser_dlg.h"
#include "profile_store.h"
#include "qt_test_print.h"

namespace {

using kestrix::RawSaveOptions;

// Runs each case through load, choice and OK, then tells apart the choice returned in the dialog
// and the one written to the profile.
TEST(CFitsDlg, ZeroPaddingIsChosenAndStoredOnlyForNineToFifteenBits) {
  struct Case {
    int bitDepth;
    bool force;
    bool box;
    bool stored;
  };
  // Storing needs both a depth with padding and a reason to keep: 8 and 16 bits store nothing even
  // when forced, and 12 bits stores nothing with neither force nor box. 9 and 15 are the ends of
  // the range.
  const Case cases[] = {{8, true, false, false}, {16, true, false, false},  {12, true, false, true},
                        {12, false, true, true}, {12, false, false, false}, {9, false, true, true},
                        {15, true, false, true}};
  for (const Case& c : cases) {
    MemoryProfileStore profile;
    CFitsDlg dlg(c.force, c.bitDepth, profile);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.ZeroPaddingList()->isEnabled(), c.bitDepth >= 9 && c.bitDepth <= 15)
        << c.bitDepth;
    EXPECT_EQ(dlg.DefaultsBox()->isEnabled(), !c.force);
    EXPECT_EQ(dlg.DefaultsBox()->isChecked(), c.force);
    // When forced, the box is already checked and disabled, so the case's own value applies only
    // otherwise.
    if (!c.force) dlg.DefaultsBox()->setChecked(c.box);
    // A disabled list still takes a selection from code, so the returned zeroPadding is 0 at 8 and
    // 16 bits too, although nothing is stored there.
    dlg.ZeroPaddingList()->setCurrentIndex(0);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.zeroPadding, 0);
    EXPECT_EQ(profile.GetProfileInt("Settings", "FitsStretch", -1), c.stored ? 0 : -1)
        << "bits " << c.bitDepth << " force " << c.force << " box " << c.box;
  }
}

TEST(CFitsDlg, CompressionIsShownFixedAndReturnedAsGiven) {
  MemoryProfileStore profile;
  profile.WriteProfileInt("Settings", "FitsStretch", 5);  // above 1 reads as 1
  CFitsDlg dlg(false, 12, profile);
  // Set before OnInitDialog(), so that the list can show it when it is filled.
  dlg.compression = 2;
  dlg.OnInitDialog();
  const QComboBox* list = dlg.CompressionList();
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->itemText(0), QStringLiteral("None"));
  EXPECT_EQ(list->itemText(3), QStringLiteral("HCOMPRESS"));
  EXPECT_EQ(list->currentIndex(), 2);
  EXPECT_FALSE(list->isEnabled());
  EXPECT_EQ(dlg.ZeroPaddingList()->currentIndex(), 1);
  EXPECT_EQ(dlg.ZeroPaddingList()->itemText(0), QStringLiteral("Zeros in the high-order bits"));
  // Moved off entry 1 first, otherwise the check after OnDefaults() would pass without it doing
  // anything.
  dlg.ZeroPaddingList()->setCurrentIndex(0);
  dlg.OnDefaults();
  EXPECT_EQ(dlg.ZeroPaddingList()->currentIndex(), 1);
  dlg.OnOK();
  EXPECT_EQ(dlg.compression, 2);
  EXPECT_EQ(dlg.zeroPadding, 1);
}

TEST(CSerDlg, ShowsTheEngineValuesAndStoresTheChoiceOnOk) {
  MemoryProfileStore profile;
  profile.WriteProfileInt("vgrab", "SerByteOrder", -4);  // below 0 selects the first entry
  CSerDlg dlg(profile);
  dlg.OnInitDialog();
  EXPECT_EQ(dlg.ByteOrderList()->currentIndex(), 0);
  EXPECT_EQ(dlg.ZeroPaddingList()->currentIndex(), 1);  // missing reads as 1
  EXPECT_EQ(dlg.ByteOrderList()->itemText(1), QStringLiteral("Big Endian"));
  dlg.ZeroPaddingList()->setCurrentIndex(0);
  dlg.OnOK();
  // OK writes the entry shown, not the value read, so the stored -4 is replaced by 0.
  EXPECT_EQ(profile.GetProfileInt("vgrab", "SerByteOrder", -1), 0);
  EXPECT_EQ(profile.GetProfileInt("vgrab", "SerStretch", -1), 0);

  // A second dialog on the same profile starts from the stored 0 and 0, so finding both lists at 1
  // shows that OnDefaults() moved them.
  CSerDlg again(profile);
  again.OnInitDialog();
  again.OnDefaults();
  EXPECT_EQ(again.ByteOrderList()->currentIndex(), 1);
  EXPECT_EQ(again.ZeroPaddingList()->currentIndex(), 1);
}

// The texts of one column from top to bottom, the total row included.
QStringList RowTexts(const QTreeWidget* list, int column) {
  QStringList out;
  for (int r = 0; r < list->topLevelItemCount(); ++r) out << list->topLevelItem(r)->text(column);
  return out;
}

TEST(CRawDlg, ListsTheLayoutWithATotalAndMovesRows) {
  MemoryProfileStore profile;
  RawSaveOptions current = kestrix::DefaultRawSaveOptions();
  // Only these two entries have a size, so the total row must read 4 + 1 = 5 and the other rows
  // Disabled.
  current.layout[0].bytes = 4;
  current.layout[3].bytes = 1;
  CRawDlg dlg(false, 12, current, profile);
  dlg.OnInitDialog();
  QTreeWidget* list = dlg.HeaderList();
  EXPECT_EQ(RowTexts(list, 0), (QStringList{"Width", "Height", "Bayer", "Bit Depth",
                                            "Exposure Time", "Gain", "Total"}));
  EXPECT_EQ(RowTexts(list, 1),
            (QStringList{"4", "Disabled", "Disabled", "1", "Disabled", "Disabled", "5"}));
  EXPECT_FALSE(dlg.UpButton()->isEnabled());
  EXPECT_FALSE(dlg.DownButton()->isEnabled());
  // Two equal halves of the laid-out client width less 4 px and the scroll bar.
  dlg.show();
  // The column widths depend on the laid-out viewport, which exists only after the show and resize
  // events have been handled.
  QApplication::processEvents();
  const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
  EXPECT_EQ(list->columnWidth(0), list->columnWidth(1));
  // Halving an odd width loses one pixel, for example 201 gives two columns of 100, hence the
  // tolerance of 1.
  EXPECT_NEAR(2 * list->columnWidth(0), list->viewport()->width() - 4 - scrollBar, 1);
  EXPECT_GT(list->columnWidth(0), 50);

  struct Step {
    int select;  // row selected before the step, -1: none
    bool up, down;
  };
  // Row 0 can only go down and row 5, the last field, only up; row 6 is the total and cannot move;
  // row 3 can go both ways.
  for (const Step& s :
       {Step{0, false, true}, Step{5, true, false}, Step{6, false, false}, Step{3, true, true}}) {
    list->setCurrentItem(list->topLevelItem(s.select));
    EXPECT_EQ(dlg.UpButton()->isEnabled(), s.up) << "row " << s.select;
    EXPECT_EQ(dlg.DownButton()->isEnabled(), s.down) << "row " << s.select;
  }
  list->setCurrentItem(list->topLevelItem(1));
  dlg.OnUp();  // Height to the top
  // The selection follows the moved row, so the buttons must now match its new place: at the top,
  // only Down is left.
  EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 0);
  EXPECT_FALSE(dlg.UpButton()->isEnabled());
  EXPECT_TRUE(dlg.DownButton()->isEnabled());
  EXPECT_EQ(RowTexts(list, 0).mid(0, 2), (QStringList{"Height", "Width"}));
  list->setCurrentItem(list->topLevelItem(4));
  dlg.OnDown();
  EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 5);
  EXPECT_FALSE(dlg.DownButton()->isEnabled());
  // Row 4 held Exposure Time; moving it down swaps it with Gain and leaves it directly above the
  // total.
  EXPECT_EQ(RowTexts(list, 0).mid(4, 2), (QStringList{"Gain", "Exposure Time"}));
  EXPECT_EQ(dlg.options.layout[0].kind, uint8_t(kestrix::RawHeaderKind::Height));
  EXPECT_EQ(current.layout[0].kind, uint8_t(kestrix::RawHeaderKind::Width));  // only the copy moved

  dlg.OnReset();
  EXPECT_EQ(dlg.options.layout, kestrix::DefaultRawLayout());
  // The default layout has no sized entries, so the total falls back from 5 to 0.
  EXPECT_EQ(RowTexts(list, 1).back(), QStringLiteral("0"));
}

TEST(CRawDlg, TheByteCountMenuOffersWhatTheKindAllowsAndTheTotalFollows) {
  MemoryProfileStore profile;
  RawSaveOptions current = kestrix::DefaultRawSaveOptions();
  CRawDlg dlg(false, 12, current, profile);
  dlg.OnInitDialog();
  // Collects the texts of the actions that can be chosen for a row. The test owns each menu it
  // creates, so the unique_ptr deletes it.
  const auto enabled = [&](int row) {
    std::unique_ptr<QMenu> menu(dlg.CreateByteCountMenu(row));
    QStringList out;
    for (QAction* a : menu->actions())
      if (a->isEnabled()) out << a->text();
    return out;
  };
  EXPECT_EQ(enabled(2), (QStringList{"&Disable", "&4 Bytes"}));                         // Bayer
  EXPECT_EQ(enabled(3), (QStringList{"&Disable", "&1 Byte", "&2 Bytes", "&4 Bytes"}));  // bit depth
  EXPECT_EQ(enabled(0), (QStringList{"&Disable", "&2 Bytes", "&4 Bytes"}));             // width
  EXPECT_EQ(dlg.CreateByteCountMenu(6), nullptr);  // the total row has none

  std::unique_ptr<QMenu> menu(dlg.CreateByteCountMenu(3));
  // Bit depth allows all four entries, so the list above gives the positions: 0 disables, 1 is one
  // byte, 2 is two bytes and 3 is four bytes.
  menu->actions()[2]->trigger();  // 2 bytes of bit depth
  dlg.SetByteCount(0, 4);
  dlg.SetByteCount(2, 2);  // Bayer takes no 2 bytes: unchanged
  // 4 bytes of width and 2 of bit depth make 6; the refused Bayer size adds nothing.
  EXPECT_EQ(RowTexts(dlg.HeaderList(), 1),
            (QStringList{"4", "Disabled", "Disabled", "2", "Disabled", "Disabled", "6"}));
}

// Checks three places after OK: the dialog's own options, the profile, and the caller's current
// options, which change only when the choices are kept.
TEST(CRawDlg, OkStoresAndMakesCurrentOnlyWhenKeptAsDefaults) {
  struct Case {
    int bitDepth;
    bool force;
    bool box;
  };
  for (const Case& c : {Case{12, true, false}, Case{12, false, true}, Case{12, false, false},
                        Case{16, true, false}, Case{8, false, true}}) {
    MemoryProfileStore profile;
    RawSaveOptions current = kestrix::DefaultRawSaveOptions();
    CRawDlg dlg(c.force, c.bitDepth, current, profile);
    dlg.OnInitDialog();
    if (!c.force) dlg.DefaultsBox()->setChecked(c.box);
    // Both selections differ from the defaults, byte order 0 and padding 1, so a value that was
    // not taken over shows up.
    dlg.ByteOrderList()->setCurrentIndex(1);
    dlg.ZeroPaddingList()->setCurrentIndex(0);
    dlg.SetByteCount(0, 2);
    dlg.OnOK();
    const bool keeps = c.force || c.box;
    // Of the depths used here only 12 has padding to choose; 8 and 16 leave the option at its
    // default 1 and write no RawStretch, even when the rest is kept.
    const bool padding = c.bitDepth == 12;
    const std::string what =
        "bits " + std::to_string(c.bitDepth) + " force " + std::to_string(c.force);
    EXPECT_EQ(dlg.options.byteOrder, 1) << what;
    EXPECT_EQ(dlg.options.zeroPadding, padding ? 0 : 1) << what;
    EXPECT_EQ(profile.GetProfileInt("Settings", "RawByteOrder", -1), keeps ? 1 : -1) << what;
    EXPECT_EQ(profile.GetProfileInt("Settings", "RawStretch", -1), keeps && padding ? 0 : -1)
        << what;
    EXPECT_EQ(profile.GetProfileBinary("Settings", "traw").has_value(), keeps) << what;
    // The width entry starts at 0 bytes, so 0 here means that the caller's object was left alone.
    EXPECT_EQ(current.layout[0].bytes, keeps ? 2 : 0) << what;
    if (keeps) {
      // Loading from the same profile must give back the layout just stored, which covers writing
      // and reading together.
      EXPECT_EQ(kestrix::LoadRawSaveOptions(profile).layout, dlg.options.layout) << what;
    }
  }
}

TEST(CRawDlg, DefaultsSelectLittleEndianAndLowOrderZeros) {
  MemoryProfileStore profile;
  // The first value is the zero padding and the second the byte order, as the two checks after
  // loading show. Both are the opposite of what OnDefaults() selects.
  RawSaveOptions current{0, 1, kestrix::DefaultRawLayout()};
  CRawDlg dlg(false, 12, current, profile);
  dlg.OnInitDialog();
  EXPECT_EQ(dlg.ByteOrderList()->currentIndex(), 1);
  EXPECT_EQ(dlg.ZeroPaddingList()->currentIndex(), 0);
  dlg.OnDefaults();
  EXPECT_EQ(dlg.ByteOrderList()->currentIndex(), 0);
  EXPECT_EQ(dlg.ZeroPaddingList()->currentIndex(), 1);
}

}  // namespace
