// The manual counting dialog and its class list on real image views: opening,
// following the active view, clicks through the view's mouse, the list's cells and
// editors, the marks in the view's paint.
#include "manual_count_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "color_bar_ex.h"
#include "color_popup_menu_ex.h"
#include "count_palette.h"
#include "imaging/dib_fixtures.h"
#include "manual_count_exports.h"
#include "manual_count_list.h"
#include "view/export_options_dialog.h"
#include <QClipboard>
#include <QGuiApplication>
#include "profile_store.h"
#include "screen_dpi.h"
#include "view/scope_view.h"
#include "view/segmentation_display.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Pixels run from 0 to 119 across and 0 to 89 down, so kW and kH are themselves the first
// coordinates outside the picture.
constexpr int kW = 120, kH = 90;

// Size 3 and the square shape are fixed, so cases differ only in name, colour and marks.
ManualCountClass Def(const char* name, uint32_t colour, std::vector<ViewPoint> marks = {}) {
  return ManualCountClass{QString::fromUtf8(name), colour, 3, kMarkSquare, std::move(marks)};
}

// Handling one event can queue further ones, so a single pass may stop short; the fixed number of
// passes also means a view that keeps posting events cannot hang the test.
void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Two views in one frame share one services object, so hooks installed once serve both and a test
// can move the single dialog between them.
struct ManualFixture : ::testing::Test {
  ViewServices services;
  MemoryProfileStore profile;
  std::unique_ptr<QWidget> frame = std::make_unique<QWidget>();
  CScopeView* a = nullptr;
  CScopeView* b = nullptr;

  void SetUp() override {
    // Pins the DPI globals so that anything derived from them does not vary with the machine's
    // screen.
    ScreenDpiX = ScreenDpiY = 96;
    // The default definitions outlive a dialog: closing one turns its classes into the defaults.
    // Without this reset a test would start with the classes of the one before it.
    ResetDefaultManualCountClasses();
    services.imageInterp = 0;
    InstallManualCountHooks(services, &profile);
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->resize(2 * kW + 40, kH + 40);
    a = MakeView(0);
    // View a is kW + 20 = 140 wide, so b starts exactly where a ends and a click on one never
    // lands on the other. The frame's width of 280 holds both.
    b = MakeView(kW + 20);
    frame->show();
    Settle();
  }
  void TearDown() override {
    // The dialog goes first because it hands its classes back to the view it is attached to, which
    // must still exist then. With no dialog open this deletes null, which does nothing.
    delete ManualCountDialog();
    for (CScopeView* v : {a, b}) {
      // A test that deletes a view itself sets the member to null, so it is not deleted twice.
      if (!v) continue;
      delete v;
      DropViewManualCountClasses(v);
    }
    ResetDefaultManualCountClasses();
  }
  CScopeView* MakeView(int x) {
    auto* v = new CScopeView(frame.get(), kImageKind, &services);
    // The view is 20 pixels larger than the picture each way, so clicks just beside the picture
    // still reach the viewport.
    v->setGeometry(x, 0, kW + 20, kH + 20);
    v->SetPicture(fixtures::Rgb24Filled(kW, kH, 255, 255, 255));
    return v;
  }
  // The view's "&Manual..." command; the dialog it opened, shown off screen.
  CCountManualDlg* Open(CScopeView* v) {
    // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void. A caller
    // may therefore get null here.
    EXPECT_TRUE(RunSegmentationCommand(*v, kCmdManualCount));
    CCountManualDlg* d = ManualCountDialog();
    if (d) {
      d->setAttribute(Qt::WA_DontShowOnScreen);
      d->show();
    }
    Settle();
    return d;
  }
  // "Add..." with the class editor answered by OK (or Cancel) as it opens.
  static void Add(CCountManualDlg* d, bool ok = true) {
    // OnAdd does not return until the editor closes, so the answer has to be queued beforehand;
    // the zero timer then fires inside the editor's own event loop. If no modal dialog is up, the
    // lambda does nothing.
    QTimer::singleShot(0, [ok] {
      if (auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget())) ok ? editor->accept() : editor->reject();
    });
    d->OnAdd();
  }
  void Close(CCountManualDlg* d) {
    QTest::mouseClick(d->Button(2), Qt::LeftButton);
    Settle();
  }
  // Where picture pixel p shows in the view's client area.
  static QPoint ClientOf(const CScopeView* v, ViewPoint p) {
    const RECT r = v->GetImageRect();
    const ViewPoint s = v->ScrollPosition();
    const ZoomRatio z = v->Zoom();
    // Multiplying before dividing keeps the precision of reduced zooms: at 1/2, pixel 5 gives 5 *
    // 1 / 2 = 2, where dividing first would give 0. The scroll position is subtracted because the
    // result is relative to the visible area.
    return QPoint(r.left - s.x + p.x * z.numerator / z.denominator, r.top - s.y + p.y * z.numerator / z.denominator);
  }
  static void ClickOn(CScopeView* v, QPoint client) {
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, client);
    Settle();
  }
  static std::vector<size_t> Counts(const ManualCountList& classes) {
    std::vector<size_t> n;
    for (const ManualCountClass& c : classes) n.push_back(c.marks.size());
    return n;
  }
};

// ---- The dialog ----------------------------------------------------------------------

TEST_F(ManualFixture, FirstUseOpensWithoutClassesAndTheEditingButtonsOff) {
  CCountManualDlg* d = Open(a);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->View(), a);
  EXPECT_TRUE(d->Classes().empty());
  EXPECT_EQ(d->List()->Rows()->rowCount(), 0);
  // 1101 and 1120 follow the current class and 1097 follows whether there are classes at all, so
  // an empty list turns off all three.
  for (int id : {1101, 1120, 1097}) EXPECT_FALSE(d->Button(id)->isEnabled()) << id;
  EXPECT_TRUE(d->Button(1092)->isEnabled());
  // "&Manual..." on another view closes this window first: one dialog at a time.
  Add(d);
  EXPECT_TRUE(RunSegmentationCommand(*b, kCmdManualCount));
  ASSERT_NE(ManualCountDialog(), nullptr);
  EXPECT_EQ(ManualCountDialog()->View(), b);
  // Opening on b closed the dialog on a, which returned its class there. View b had no list of its
  // own, so it received the definition as a default.
  EXPECT_EQ(ViewManualCountClasses(a).size(), 1u);
  EXPECT_EQ(ManualCountDialog()->Classes().size(), 1u) << "the definitions came along";
}

TEST_F(ManualFixture, ClosingLeavesDefinitionsForTheNextViewAndMarksWithTheirOwn) {
  CCountManualDlg* d = Open(a);
  d->AddClass(QStringLiteral("  cell  "), 0x123456, 4, kMarkDiamond);
  d->AddClass(QString(), 0x00FF00, 2, kMarkCircle);
  // AddClass makes the new class current, so without this the marks would go to the second,
  // unnamed class.
  d->ChooseCurrentClass(0);
  ClickOn(a, ClientOf(a, {10, 20}));
  ClickOn(a, ClientOf(a, {30, 40}));
  ASSERT_EQ(d->Classes()[0].marks, (std::vector<ViewPoint>{{10, 20}, {30, 40}}));
  EXPECT_EQ(d->Classes()[0].name, QStringLiteral("cell"));
  Close(d);
  EXPECT_EQ(ManualCountDialog(), nullptr);
  EXPECT_EQ(Counts(ViewManualCountClasses(a)), (std::vector<size_t>{2, 0})) << "the marks went back to the view";

  d = Open(b);
  ASSERT_EQ(d->Classes().size(), 2u);
  // Only name, colour, size and shape travel to the next view; the marks belong to the picture
  // they were set on.
  EXPECT_EQ(d->Classes()[0], (ManualCountClass{QStringLiteral("cell"), 0x123456, 4, kMarkDiamond, {}}));
  EXPECT_EQ(d->Classes()[1], (ManualCountClass{QString(), 0x00FF00, 2, kMarkCircle, {}}));
  // Two class rows and the total row.
  EXPECT_EQ(d->List()->Rows()->rowCount(), 3);
  EXPECT_TRUE(d->Button(1097)->isEnabled());
  Close(d);

  d = Open(a);
  // View a now has a list of its own, so it gets its marks back instead of the bare definitions.
  EXPECT_EQ(d->Classes()[0].marks, (std::vector<ViewPoint>{{10, 20}, {30, 40}}));
}

TEST_F(ManualFixture, TheTotalRowIsThereFromTwoClassesOn) {
  CCountManualDlg* d = Open(a);
  // One class shows alone; two classes and the total make 3 rows, three classes and the total make
  // 4.
  const int expected[] = {1, 3, 4};
  for (int rows : expected) {
    Add(d);
    EXPECT_EQ(d->List()->Rows()->rowCount(), rows);
  }
  d->ChooseCurrentClass(0);
  d->OnDelete();
  // Two of the three classes are left, plus the total row. Deleting also clears the current class,
  // so each further deletion has to choose one first.
  EXPECT_EQ(d->List()->Rows()->rowCount(), 3);
  EXPECT_EQ(d->CurrentClass(), -1);
  EXPECT_FALSE(d->Button(1101)->isEnabled());
  d->ChooseCurrentClass(1);
  d->OnDelete();
  EXPECT_EQ(d->List()->Rows()->rowCount(), 1);
  EXPECT_TRUE(d->Button(1097)->isEnabled());
  d->ChooseCurrentClass(0);
  d->OnDelete();
  EXPECT_EQ(d->List()->Rows()->rowCount(), 0);
  EXPECT_FALSE(d->Button(1097)->isEnabled());
  // With no current class Delete and Reset do nothing.
  Add(d);
  // Add has just made the new class current, so it must be cleared to reach the case without one.
  d->ChooseCurrentClass(-1);
  d->OnDelete();
  d->OnReset();
  EXPECT_EQ(d->Classes().size(), 1u);
}

TEST_F(ManualFixture, NewClassesTakeThePaletteInOrderAndTheLastEntryFromTheTwentiethOn) {
  CCountManualDlg* d = Open(a);
  Add(d, false);
  EXPECT_TRUE(d->Classes().empty()) << "a cancelled editor adds nothing";
  for (int i = 0; i < 21; ++i) Add(d);
  // The list was empty before the loop, so class i was added as number i and takes palette entry
  // i. The indexes 19 and 20 lie at and past the end of that run and share one colour.
  for (size_t i = 0; i < 19; ++i) EXPECT_EQ(d->Classes()[i].colour, kCountPalette[i]) << i;
  EXPECT_EQ(d->Classes()[19].colour, 0x00C0A8u);
  EXPECT_EQ(d->Classes()[20].colour, 0x00C0A8u);
  EXPECT_EQ(d->CurrentClass(), 20) << "the new class is the current one";
}

TEST_F(ManualFixture, ClicksOnTheViewMarkInsideThePictureAndEraseOneMarkPerClass) {
  CCountManualDlg* d = Open(a);
  d->AddClass(QStringLiteral("one"), 0x0000FF, 3, kMarkSquare);
  d->AddClass(QStringLiteral("two"), 0xFF0000, 1, kMarkSquare);
  d->ChooseCurrentClass(0);
  ClickOn(a, ClientOf(a, {kW, 10}));  // just right of the picture
  ClickOn(a, ClientOf(a, {10, kH}));  // just below it
  EXPECT_TRUE(d->Classes()[0].marks.empty());
  // (119, 89) is the last pixel inside, the counterpart of the two clicks just outside.
  ClickOn(a, ClientOf(a, {kW - 1, kH - 1}));
  ClickOn(a, ClientOf(a, {50, 50}));
  ClickOn(a, ClientOf(a, {51, 50}));
  d->ChooseCurrentClass(1);
  // A pixel already marked by one class can be marked by another as well, so the counts become 3
  // and 1.
  ClickOn(a, ClientOf(a, {50, 50}));
  EXPECT_EQ(Counts(d->Classes()), (std::vector<size_t>{3, 1}));
  // Row 2 is the total row after two classes: 3 + 1 = 4.
  EXPECT_EQ(ManualListCellText(d->Classes(), 2, kManualColumnCount), QStringLiteral("4"));

  QTest::mouseClick(d->Button(1063), Qt::LeftButton);
  ASSERT_TRUE(d->EraseMode());
  // Over the two overlapping marks of class one and the mark of class two.
  ClickOn(a, ClientOf(a, {50, 50}));
  // One click takes at most one mark from each class: (50, 50) goes while its neighbour (51, 50)
  // stays, although its square also covers the clicked point.
  EXPECT_EQ(d->Classes()[0].marks, (std::vector<ViewPoint>{{kW - 1, kH - 1}, {51, 50}}));
  EXPECT_TRUE(d->Classes()[1].marks.empty());
  // Class two's size 1 still erases within 2 pixels.
  d->Classes()[1].marks = {{20, 20}};
  // The click is 22 - 20 = 2 pixels from the mark, farther than the class's size of 1. Class one
  // has no mark near this point and keeps both of its own.
  ClickOn(a, ClientOf(a, {22, 20}));
  EXPECT_TRUE(d->Classes()[1].marks.empty());
  EXPECT_EQ(d->Classes()[0].marks.size(), 2u);
}

TEST_F(ManualFixture, CurrentClassAndEraseModeExcludeEachOther) {
  CCountManualDlg* d = Open(a);
  Add(d);
  Add(d);
  EXPECT_EQ(d->CurrentClass(), 1);
  // QIcon has no comparison operator, so icons are compared as rendered images.
  const auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
  const QImage on = picture(QIcon(QStringLiteral(":/count/manual_erase_on.svg")));
  const QImage off = picture(QIcon(QStringLiteral(":/count/manual_erase_off.svg")));
  ASSERT_FALSE(on.isNull());
  // If both icons rendered alike, the comparisons below would prove nothing.
  ASSERT_NE(on, off);
  EXPECT_EQ(picture(d->Button(1063)->icon()), off);
  QTest::mouseClick(d->Button(1063), Qt::LeftButton);
  EXPECT_TRUE(d->EraseMode());
  EXPECT_TRUE(d->Button(1063)->isChecked());
  EXPECT_EQ(picture(d->Button(1063)->icon()), on);
  // Entering erase mode clears the current class, which in turn disables the two buttons that need
  // one.
  EXPECT_EQ(d->CurrentClass(), -1);
  EXPECT_FALSE(d->Button(1101)->isEnabled());
  EXPECT_FALSE(d->Button(1120)->isEnabled());

  CCountManualListCtrl* list = d->List();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->CheckBoxRect(0).center());
  EXPECT_EQ(d->CurrentClass(), 0);
  EXPECT_FALSE(d->EraseMode());
  EXPECT_FALSE(d->Button(1063)->isChecked());
  EXPECT_EQ(picture(d->Button(1063)->icon()), off);
  EXPECT_TRUE(d->Button(1101)->isEnabled() && d->Button(1120)->isEnabled());
  // The total row has no check box.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->CheckBoxRect(2).center());
  EXPECT_EQ(d->CurrentClass(), 0);
  // A second click on the current class's box clears it.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->CheckBoxRect(0).center());
  EXPECT_EQ(d->CurrentClass(), -1);
  EXPECT_FALSE(d->Button(1101)->isEnabled());
  EXPECT_FALSE(d->Button(1120)->isEnabled());
  // Without a current class and outside erase mode a click marks nothing.
  ClickOn(a, ClientOf(a, {5, 5}));
  EXPECT_EQ(Counts(d->Classes()), (std::vector<size_t>{0, 0}));
}

TEST_F(ManualFixture, ActivatingAnotherViewMovesTheDialogWithItsLists) {
  // Stored before the dialog opens, so b has its own list and the definitions made on a do not
  // replace it.
  ViewManualCountClasses(b) = {Def("b-only", 0x00FFFF, {{1, 1}, {2, 2}})};
  CCountManualDlg* d = Open(a);
  d->AddClass(QStringLiteral("a"), 0x0000FF, 3, kMarkSquare);
  d->AddClass(QStringLiteral("a2"), 0x00FF00, 3, kMarkSquare);
  // The class added last, a2, is current and gets the mark, hence the counts 0 and 1 further down.
  ClickOn(a, ClientOf(a, {7, 7}));
  b->OnActivateView();
  EXPECT_EQ(d->View(), b);
  EXPECT_EQ(ManualCountDialog(), d) << "the window stays open";
  ASSERT_EQ(d->Classes().size(), 1u);
  EXPECT_EQ(d->Classes()[0].name, QStringLiteral("b-only"));
  // Index 1 was current on a, but b has a single class, so the index is pulled back to 0 rather
  // than left pointing past the end.
  EXPECT_EQ(d->CurrentClass(), 0) << "the index beyond the end becomes the last";
  EXPECT_EQ(d->List()->Rows()->rowCount(), 1);
  EXPECT_EQ(Counts(ViewManualCountClasses(a)), (std::vector<size_t>{0, 1}));
  // Clicks now mark b only.
  ClickOn(b, ClientOf(b, {3, 3}));
  EXPECT_EQ(d->Classes()[0].marks.size(), 3u);
  // A mouse click alone does not move the dialog; only activation does. Had the dialog followed
  // the click, a's list would have moved out of its store and the counts below would be empty.
  ClickOn(a, ClientOf(a, {9, 9}));
  EXPECT_EQ(Counts(ViewManualCountClasses(a)), (std::vector<size_t>{0, 1}));

  a->OnActivateView();
  EXPECT_EQ(Counts(d->Classes()), (std::vector<size_t>{0, 1}));
  // The two stored marks and the one clicked while the dialog was on b went back together.
  EXPECT_EQ(Counts(ViewManualCountClasses(b)), (std::vector<size_t>{3}));
  a->OnActivateView();  // the attached view again: nothing changes
  EXPECT_EQ(d->Classes().size(), 2u);
}

TEST_F(ManualFixture, AViewThatGoesTakesItsClassesAndMarksWithIt) {
  CCountManualDlg* d = Open(b);
  d->AddClass(QStringLiteral("b"), 0x0000FF, 3, kMarkSquare);
  ClickOn(b, ClientOf(b, {4, 4}));
  // Moves the dialog off b first, so b's classes are in its own store when the view is deleted and
  // the check covers that store rather than the dialog.
  a->OnActivateView();
  ASSERT_EQ(Counts(ViewManualCountClasses(b)), (std::vector<size_t>{1}));
  const void* gone = b;
  delete b;
  // Keeps TearDown from deleting the view a second time.
  b = nullptr;
  EXPECT_TRUE(ViewManualCountClasses(gone).empty()) << "nothing is left for a later view at that address";
  EXPECT_EQ(d->View(), a);
  // A view closed while the dialog is attached to it closes the dialog first.
  CScopeView* c = MakeView(0);
  c->OnActivateView();
  EXPECT_EQ(d->View(), c);
  delete c;
  EXPECT_EQ(ManualCountDialog(), nullptr);
  EXPECT_TRUE(ViewManualCountClasses(c).empty());
}

TEST_F(ManualFixture, ShowTheSequenceIsStoredAndReadBack) {
  // Any non-zero stored value counts as on; the dialog itself writes only 0 or 1.
  profile.WriteProfileInt("CountManual", "showSeq", 5);
  CCountManualDlg* d = Open(a);
  EXPECT_TRUE(d->ShowSequence());
  EXPECT_TRUE(d->SequenceBox()->isChecked());
  QTest::mouseClick(d->SequenceBox(), Qt::LeftButton);
  EXPECT_FALSE(d->ShowSequence());
  // The default of -1 tells a stored 0 from a value that was never written.
  EXPECT_EQ(profile.GetProfileInt("CountManual", "showSeq", -1), 0);
  QTest::mouseClick(d->SequenceBox(), Qt::LeftButton);
  EXPECT_EQ(profile.GetProfileInt("CountManual", "showSeq", -1), 1);
}

TEST_F(ManualFixture, TheViewPaintsTheMarksOfItsAttachedDialogOnly) {
  CCountManualDlg* d = Open(a);
  // Colours hold red in the lowest byte, so 0x0000FF is painted as qRgb(255, 0, 0).
  d->AddClass(QStringLiteral("red"), 0x0000FF, 3, kMarkSquare);
  ClickOn(a, ClientOf(a, {40, 30}));
  const QPoint at = ClientOf(a, {40, 30});
  QImage shown = a->viewport()->grab().toImage();
  // A size-3 square runs from 3 pixels before the mark to 2 after it: for (40, 30) that is 37 to
  // 42 across and 27 to 32 down, so the offset +3 is already white.
  EXPECT_EQ(shown.pixel(at - QPoint(3, 3)), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(at + QPoint(2, 2)), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(at + QPoint(3, 3)), qRgb(255, 255, 255));
  b->OnActivateView();
  shown = a->viewport()->grab().toImage();
  EXPECT_EQ(shown.pixel(at), qRgb(255, 255, 255)) << "marks show only while the dialog is attached";
}

TEST_F(ManualFixture, LoadingAPresetReplacesTheClassesAndDropsEveryMark) {
  CountManualSaveV2 preset{u"two", {{u"x", 0x0000FF, 2, kMarkCircle}, {u"y", 0x00FF00, 5, kMarkDiamond}}};
  // The dialog reads the presets while it initialises, so they have to be in the profile before
  // Open.
  StoreManualPresets(&profile, {preset});
  CCountManualDlg* d = Open(a);
  ASSERT_EQ(d->Presets().size(), 1u);
  d->AddClass(QStringLiteral("old"), 0x123456, 3, kMarkSquare);
  ClickOn(a, ClientOf(a, {5, 5}));
  ClickOn(a, ClientOf(a, {6, 6}));
  // The command number is the first load command plus the preset's index; one more than this
  // refers to a second preset that does not exist and must leave the classes alone.
  d->OnPresetMenu(kCmdPresetLoadFirst);
  ASSERT_EQ(d->Classes().size(), 2u);
  EXPECT_EQ(d->Classes()[1], (ManualCountClass{QStringLiteral("y"), 0x00FF00, 5, kMarkDiamond, {}}));
  EXPECT_EQ(ManualMarkTotal(d->Classes()), 0u);
  EXPECT_EQ(d->List()->Rows()->rowCount(), 3);
  EXPECT_EQ(d->CurrentClass(), 0) << "the current index stays";
  d->OnPresetMenu(kCmdPresetLoadFirst + 1);  // no such preset
  EXPECT_EQ(d->Classes().size(), 2u);
}

TEST_F(ManualFixture, TheExportMenuWorksOnTheDialogsClassesAndBurnsItsMarksIntoTheImage) {
  std::vector<Dib> opened;
  // Stands in for opening an image window and keeps the picture for the pixel checks. Returning
  // true reports it as opened.
  services.layerMenu.openPicture = [&opened](Dib picture, const CaptureInfo&, bool, double) {
    opened.push_back(std::move(picture));
    return true;
  };
  // Answers the size options at once, since the export would otherwise wait for a user.
  ExportSizeDialog::Runner() = [](ExportSizeDialog& d) {
    d.accept();
    return int(QDialog::Accepted);
  };
  a->SetPicture(fixtures::Rgb24Filled(64, 1024, 255, 255, 255));
  CCountManualDlg* d = Open(a);
  d->OnExportCommand(kCmdManualExportImage);
  EXPECT_TRUE(opened.empty()) << "nothing without classes";
  d->AddClass(QStringLiteral("blue"), 0xFF0000, 3, kMarkSquare);
  ClickOn(a, ClientOf(a, {20, 10}));
  d->OnExportCommand(kCmdManualExportImage);
  // The runner outlives this test, so it is reset before the first ASSERT that could return early
  // and leave it in place for others.
  ExportSizeDialog::Runner() = nullptr;
  ASSERT_EQ(opened.size(), 1u);
  const Dib& out = opened[0];
  ASSERT_EQ(out.width(), 64);
  auto at = [&out](int x, int y, int channel) {
    // A positive biHeight means the rows are stored bottom-up, so picture row 7 of 1024 lies in
    // stored row 1016.
    return fixtures::Byte(out, x, out.header().biHeight > 0 ? int(out.height()) - 1 - y : y, channel);
  };
  // 1024 rows give a base of 100 %: the size-3 square covers (17, 7) to (22, 12) at 1:1.
  for (auto [x, y, inside] : {std::tuple{17, 7, true}, {22, 12, true}, {20, 10, true}, {16, 7, false}, {23, 12, false},
                              {17, 13, false}}) {
    // Channel 0 is blue, which is 255 in white and in the blue mark alike; only the red channel
    // tells inside (0) from outside (255).
    EXPECT_EQ(at(x, y, 0), 255) << x << "," << y;
    EXPECT_EQ(at(x, y, 2), inside ? 0 : 255) << x << "," << y;
  }
  d->OnExportCommand(kCmdManualExportClipboard);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), ManualCountClipboardText(d->Classes()));
}

// ---- The class list ------------------------------------------------------------------

TEST(ManualCountListCells, CountsAndSharesAsTheListShowsThem) {
  const QString noname = xlate_qstring("ids_noname"), total = xlate_qstring("ids_total");
  // With an empty translation the unnamed row would match an empty cell and the check would say
  // nothing.
  ASSERT_FALSE(noname.isEmpty());
  struct Case {
    ManualCountList classes;
    std::vector<std::vector<QString>> rows;  // name, count, share
  };
  // The list shows its total row from two classes on even without marks, with the shares left
  // empty. Shares are rounded to two decimals, so 1 and 2 marks give 33.33% and 66.67%.
  const std::vector<Case> cases = {
      {{Def("a", 1)}, {{QStringLiteral("a"), QStringLiteral("0"), QString()}}},
      {{Def("a", 1), Def("", 2)},
       {{QStringLiteral("a"), QStringLiteral("0"), QString()},
        {noname, QStringLiteral("0"), QString()},
        {total, QStringLiteral("0"), QString()}}},
      {{Def("a", 1, {{1, 1}, {2, 2}}), Def("b", 2)},
       {{QStringLiteral("a"), QStringLiteral("2"), QStringLiteral("100.00%")},
        {QStringLiteral("b"), QStringLiteral("0"), QStringLiteral("0.00%")},
        {total, QStringLiteral("2"), QStringLiteral("100%")}}},
      {{Def("a", 1, {{1, 1}}), Def("b", 2, {{1, 1}, {2, 2}})},
       {{QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("33.33%")},
        {QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("66.67%")},
        {total, QStringLiteral("3"), QStringLiteral("100%")}}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ManualListRows(c.classes), int(c.rows.size()));
    for (size_t r = 0; r < c.rows.size(); ++r) {
      const int row = int(r);
      EXPECT_EQ(ManualListCellText(c.classes, row, kManualColumnName), c.rows[r][0]) << row;
      EXPECT_EQ(ManualListCellText(c.classes, row, kManualColumnCount), c.rows[r][1]) << row;
      EXPECT_EQ(ManualListCellText(c.classes, row, kManualColumnShare), c.rows[r][2]) << row;
      EXPECT_TRUE(ManualListCellText(c.classes, row, kManualColumnColor).isEmpty());
    }
    // A row past the end gives an empty text instead of reading beyond the classes.
    EXPECT_TRUE(ManualListCellText(c.classes, ManualListRows(c.classes), kManualColumnName).isEmpty());
  }
}

struct ManualListFixture : ManualFixture {
  CCountManualDlg* d = nullptr;
  CCountManualListCtrl* list = nullptr;
  void SetUp() override {
    ManualFixture::SetUp();
    // Four named classes are in place before Open, so the dialog takes them instead of the
    // defaults, and row 4 is the total row.
    ViewManualCountClasses(a) = {Def("first", 0x111111), Def("second", 0x222222), Def("third", 0x333333),
                                 Def("fourth", 0x444444)};
    d = Open(a);
    d->resize(520, 300);
    list = d->List();
    Settle();
  }
  QRect Cell(int row, int column) const { return list->visualRect(list->Rows()->index(row, column)); }
  void Click(int row, int column) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Cell(row, column).center());
    Settle();
  }
  void Type(const QString& text, Qt::Key key) {
    // A fatal failure leaves only this helper, not the test that called it.
    ASSERT_NE(list->NameEdit(), nullptr);
    list->NameEdit()->setText(text);
    QTest::keyClick(list->NameEdit(), key);
    Settle();
  }
};

TEST_F(ManualListFixture, ASecondClickEditsTheNameAndOnlyAChangedNonBlankNameIsTaken) {
  Click(1, kManualColumnName);
  EXPECT_EQ(list->NameEdit(), nullptr) << "the first click picks the row";
  Click(1, kManualColumnName);
  ASSERT_NE(list->NameEdit(), nullptr);
  EXPECT_EQ(list->NameEdit()->text(), QStringLiteral("second"));
  Type(QStringLiteral("   "), Qt::Key_Return);
  EXPECT_EQ(d->Classes()[1].name, QStringLiteral("second")) << "blanks keep the old name";

  // The row is still picked from before, so a single click is enough to open the editor again.
  Click(1, kManualColumnName);
  Type(QStringLiteral("typed"), Qt::Key_Escape);
  EXPECT_EQ(d->Classes()[1].name, QStringLiteral("second")) << "Escape keeps the old name";
  EXPECT_EQ(list->NameEdit(), nullptr);

  Click(1, kManualColumnName);
  ASSERT_NE(list->NameEdit(), nullptr);
  // No key follows: the click on another row has to commit the text, trimmed. That click only
  // picks row 2, so no new editor opens.
  list->NameEdit()->setText(QStringLiteral("  renamed "));
  Click(2, kManualColumnName);  // another row's name takes the typed text
  EXPECT_EQ(d->Classes()[1].name, QStringLiteral("renamed"));
  EXPECT_EQ(list->NameEdit(), nullptr);
  EXPECT_EQ(d->Classes()[2].name, QStringLiteral("third"));
}

TEST_F(ManualListFixture, TheAutomaticColourOfARowIsItsPaletteEntry) {
  Click(3, kManualColumnColor);
  ASSERT_NE(list->ColorPopup(), nullptr);
  EXPECT_FALSE(a->Interaction()) << "the view's updates pause while the pop-up is open";
  EXPECT_EQ(list->ColorPopup()->GetMenuBar()->AutomaticColour(), kCountPalette[3]);
  // COLORREF(-1) selects the automatic colour, which is resolved to the palette entry of the row
  // the pop-up was opened on, here entry 3.
  list->OnColorChosen(COLORREF(-1));
  EXPECT_EQ(d->Classes()[3].colour, kCountPalette[3]);
  // The pop-up stays tied to row 3 after a choice, so a second choice changes the same class and
  // leaves its neighbour alone.
  list->OnColorChosen(0xABCDEF);
  EXPECT_EQ(d->Classes()[3].colour, 0xABCDEFu);
  EXPECT_EQ(d->Classes()[2].colour, 0x333333u);
  list->ColorPopup()->close();
  Settle();
  EXPECT_EQ(list->ColorPopup(), nullptr);
  EXPECT_TRUE(a->Interaction());
  // The total row takes no colour.
  Click(4, kManualColumnColor);
  EXPECT_EQ(list->ColorPopup(), nullptr);
}

}  // namespace
}  // namespace kestrix
