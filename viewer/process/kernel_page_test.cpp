// The kernel page and its kernel editor on a real view: what the lists hold after each
// command of the page and the editor, what the kernel files hold afterwards, where
// the editor puts its cells, and that each kind and operation applies the toolkit
// call it names.
#include "kernel_page.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "filter_sheet_fixture.h"
#include "image_settings.h"
#include "imaging/dib_filters.h"
#include "imaging/dib_morphology.h"
#include "kernel_editor.h"
#include "kernel_files.h"
#include "modal_helper.h"
#include "num_edit.h"
#include "num_spin_ctrl.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// A file that is missing or cannot be opened gives the same empty result as an empty one, so the
// tests compare with expected contents.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The reader gets a view into `bytes`, which has to stay alive until the records are returned.
KernelList ReadBack(const QString& path) {
  const QByteArray bytes = FileBytes(path);
  return ReadKernelFile({reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())})
      .records;
}

QStringList Names(const KernelList& list) {
  QStringList names;
  for (const KernelRecord& k : list) names << k.name;
  return names;
}

// A 3 x 3 kernel whose nine cells all weigh `value`.
KernelRecord Box3(int32_t value) {
  // Width, height, anchor column, anchor row and boost, then points, values and name.
  KernelRecord k{3, 3, 1, 1, 0, {}, {}, QStringLiteral("box")};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      // Points are relative to the anchor with y growing upwards: the first cell gives (-1, 1),
      // the middle one (0, 0) and the last (1, -1).
      k.points.push_back({column - 1, 1 - row});
      k.values.push_back(value);
    }
  return k;
}

// Each test gets its own empty data folder, so unless WriteFiles has run, the page meets a first
// opening and starts from the built-in lists.
class KernelPage : public FilterSheetTest {
 protected:
  // The folder has to be set before a page is shown, since the page reads its lists only once, on
  // its first activation.
  void SetUp() override {
    FilterSheetTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    settings.SetDataFolder(dir.path());
  }

  QString Path(const char* name) const {
    return dir.path() + QLatin1Char('/') + QLatin1String(name);
  }
  // Needs a sheet that is already open; the cast relies on the kernel page being page 3, the one
  // ShowPage shows.
  CKerPage& Page() { return *static_cast<CKerPage*>(sheet->Page(3)); }
  CKerPage& ShowPage(CScopeView& v) {
    ShowSheet(v, 3);
    return Page();
  }
  // Reads the list box itself and not the page's records, so a test can tell when the two differ.
  QStringList Listed() {
    QStringList names;
    for (int i = 0; i < Page().List()->count(); ++i) names << Page().List()->item(i)->text();
    return names;
  }
  // Changing the current item emits the row change by which the page remembers the entry. The
  // match is exact, so a trailing space in a name counts.
  void Select(const QString& name) {
    const QList<QListWidgetItem*> found = Page().List()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    Page().List()->setCurrentItem(found[0]);
  }
  // Clicks `button` of the page and acts on the editor it opens; the editor is then
  // cancelled when it is still open. False when no editor opened.
  bool WithEditor(QPushButton* button, const std::function<void(CKerStructDlg&)>& act) {
    bool seen = false;
    // Registered before the click, because the click returns only after the modal editor has
    // closed.
    WhenModalOpens([&](QDialog* d) {
      auto* editor = qobject_cast<CKerStructDlg*>(d);
      // Another dialog, such as an unexpected one, is dismissed so that the click can return;
      // `seen` then stays false.
      if (!editor) return d->reject();
      seen = true;
      act(*editor);
      // An editor that refused OK is still open here. Without the reject its modal loop would go
      // on and the click would not return.
      if (editor->isVisible()) editor->reject();
    });
    button->click();
    // No editor: the waiting check runs now, while `seen` is still there.
    if (!seen) QTest::qWait(1);
    return seen;
  }
  // The kernel files as the page finds them once the first opening is done.
  void WriteFiles(const KernelList& elements, const KernelList& kernels) {
    // Both files are written even when a list is empty, so the page finds exactly the lists of the
    // test.
    for (const auto& [name, list] :
         {std::pair{kElementFileName, &elements}, std::pair{kKernelFileName, &kernels}}) {
      QFile file(Path(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(QByteArray::fromStdString(KernelFileBytes(*list)));
    }
    // Marks the first opening as done; otherwise the page would go on to complete the lists with
    // the built-in ones.
    Store(FilterValue::kFirstOpen, 0);
  }
  // Types into an edit as a user does (the edit reports its change).
  static void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
  }
  // Runs the editor's Fill with `value`.
  static void Fill(CKerStructDlg& editor, const QString& value) {
    // Fill opens a second modal dialog from within the editor, so its handler too has to be
    // waiting before the button is clicked.
    WhenModalOpens([value](QDialog* d) {
      auto* fill = qobject_cast<CFillDialog*>(d);
      if (!fill) return d->reject();
      fill->ValueEdit()->setText(value);
      fill->accept();
    });
    editor.FillButton()->click();
  }
  // Row by row from the top left: in a 3 x 3 grid index 4 is the middle cell and index 2 the end
  // of the first row.
  static QStringList CellTexts(const CKerStructDlg& editor) {
    QStringList texts;
    for (const QLineEdit* c : editor.Cells()) texts << c->text();
    return texts;
  }

  QTemporaryDir dir;
};

TEST_F(KernelPage, EditingWithoutAChangeAddsNothingRewritesTheFilesAndCloses) {
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowPage(v);
  const QStringList before = Listed();
  ASSERT_EQ(before.size(), 25);
  // With both files gone, whatever is read from them at the end was written by the editor's OK.
  ASSERT_TRUE(QFile::remove(Path(kKernelFileName)));
  ASSERT_TRUE(QFile::remove(Path(kElementFileName)));
  Select(QStringLiteral("well 3x3"));
  bool closed = false;
  // OK with nothing changed has to close the editor without asking about overwriting, yet still
  // write both lists.
  ASSERT_TRUE(WithEditor(Page().EditButton(), [&](CKerStructDlg& e) {
    EXPECT_EQ(e.NameEdit()->text(), "well 3x3");
    // The stored values as they are: the ones stay ones.
    EXPECT_EQ(CellTexts(e), (QStringList{"1", "1", "1", "1", "-8", "1", "1", "1", "1"}));
    EXPECT_EQ(e.CurrentCell(), e.Cells()[4]) << "the anchor cell is framed";
    e.OkButton()->click();
    closed = !e.isVisible() && e.result() == QDialog::Accepted;
  }));
  EXPECT_TRUE(closed);
  EXPECT_EQ(Listed(), before);
  // Box and records are checked separately, since the page changes them in two steps.
  EXPECT_EQ(Names(Page().Lists().kernels), before);
  EXPECT_EQ(FileBytes(Path(kKernelFileName)),
            QByteArray::fromStdString(KernelFileBytes(Page().Lists().kernels)));
  EXPECT_EQ(FileBytes(Path(kElementFileName)),
            QByteArray::fromStdString(KernelFileBytes(Page().Lists().elements)));
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
}

TEST_F(KernelPage, ChangingACellAndConfirmingReplacesTheEntryAtItsPlace) {
  // The same edit is answered once with Yes and once with No; only the answer decides whether the
  // entry changes.
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    // An empty profile makes each round a first opening again. The second round relies on that: it
    // expects -8 in the middle although the first has written -7 to the same folder.
    profile = MemoryProfileStore();
    messages.texts.clear();
    messages.answerYes = yes;
    CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
    ShowPage(v);
    const QStringList before = Listed();
    const int at = int(before.indexOf("well 3x3"));
    Select(QStringLiteral("well 3x3"));
    bool open = false;
    ASSERT_TRUE(WithEditor(Page().EditButton(), [&](CKerStructDlg& e) {
      Type(e.Cells()[4], QStringLiteral("-7"));
      EXPECT_TRUE(e.Modified());
      e.OkButton()->click();
      // Has to be read inside the callback, because WithEditor cancels an editor that is still
      // open right afterwards.
      open = e.isVisible();
    }));
    EXPECT_EQ(messages.texts, QStringList{xlate_qstring("ids_pdoverwrite")});
    EXPECT_EQ(open, !yes) << "No keeps the editor open";
    EXPECT_EQ(Listed(), before);
    const KernelRecord& k = Page().Lists().kernels[size_t(at)];
    // Cell 4 is the fifth value, so only that one may differ: -7 after Yes, the stored -8 after
    // No.
    EXPECT_EQ(k.values, (std::vector<int32_t>{1, 1, 1, 1, yes ? -7 : -8, 1, 1, 1, 1}));
    EXPECT_EQ(Page().List()->currentRow(), at);
    EXPECT_EQ(Page().Values().convolution, at);
    if (yes) {
      EXPECT_EQ(ReadBack(Path(kKernelFileName))[size_t(at)], k) << "written at once";
    }
    // A page reads its lists once, so the next round needs a new sheet to read them again.
    sheet.reset();
  }
}

TEST_F(KernelPage, ANewKernelIsFoundByItsWholeNameIgnoringCase) {
  struct Case {
    const char* name;
    bool asked;      // whether an entry of that name is replaced
    const char* at;  // the entry it is then listed before
  };
  // "lap" is only the start of "laplace 3x3" and so becomes a 26th entry before it. "WELL 3X3"
  // equals "well 3x3" apart from case, so it replaces that entry after the question and 25 remain.
  const Case cases[] = {
      {"lap", false, "laplace 3x3"},  // a prefix is a name of its own
      {"WELL 3X3", true, "well 5x5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Brings the built-in lists back: the second case counts from 25 entries although the first
    // left 26 in the file.
    profile = MemoryProfileStore();
    messages.texts.clear();
    messages.answerYes = true;
    CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
    ShowPage(v);
    ASSERT_TRUE(WithEditor(Page().NewButton(), [&](CKerStructDlg& e) {
      // A new kernel starts as 3 x 3 cells of 0 with the anchor in column 1.
      EXPECT_EQ(CellTexts(e), QStringList(9, "0"));
      EXPECT_EQ(e.NumberEdit(CKerStructDlg::kAnchorX)->text(), "1");
      Type(e.NameEdit(), QString::fromLatin1(c.name));
      Type(e.Cells()[0], QStringLiteral("3"));
      e.OkButton()->click();
    }));
    const QStringList listed = Listed();
    EXPECT_EQ(listed.size(), c.asked ? 25 : 26);
    EXPECT_EQ(messages.texts,
              c.asked ? QStringList{xlate_qstring("ids_pdoverwrite")} : QStringList{});
    const int index = int(listed.indexOf(QString::fromLatin1(c.name)));
    ASSERT_GE(index, 0);
    EXPECT_EQ(listed.value(index + 1), QString::fromLatin1(c.at));
    EXPECT_TRUE(listed.contains("laplace 3x3"));
    EXPECT_EQ(Page().List()->currentRow(), index);
    const KernelRecord& k = Page().Lists().kernels[size_t(index)];
    // Only the first cell was typed, so the kernel has a single point: column 0 less anchor 1 is
    // -1, and row 0 lies one above the anchor, 1. Cells left at 0 give no points. The name is
    // stored as typed, capitals included.
    EXPECT_EQ(k, (KernelRecord{3, 3, 1, 1, 0, {{-1, 1}}, {3}, QString::fromLatin1(c.name)}));
    EXPECT_EQ(Names(ReadBack(Path(kKernelFileName))), listed);
    sheet.reset();
  }
}

TEST_F(KernelPage, TheSizeEditsRefuseMoreThanNineAndOnlyANewSizeClearsTheCells) {
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowPage(v);
  ASSERT_TRUE(WithEditor(Page().NewButton(), [&](CKerStructDlg& e) {
    CNumEdit* width = e.NumberEdit(CKerStructDlg::kWidth);
    Type(e.Cells()[2], QStringLiteral("5"));
    // setText does not emit editingFinished, so the signal that a user's leaving the edit would
    // cause is sent by hand.
    width->setText(QStringLiteral("10"));
    emit width->editingFinished();
    EXPECT_EQ(messages.texts, QStringList{xlate_qstring("ids_pdexceed")});
    // The refused width of 10 leaves the grid at 3 columns with its 9 cells, and the 5 typed
    // before is still there for the next check.
    EXPECT_EQ(e.GridWidth(), 3);
    EXPECT_EQ(e.Cells().size(), 9u);
    // Passing through a size edit without a new size keeps what was typed.
    width->setText(QStringLiteral("3"));
    emit width->editingFinished();
    EXPECT_EQ(e.Cells()[2]->text(), "5");
    // A new size: cells of 0, the anchor in the middle and framed.
    width->setText(QStringLiteral("5"));
    emit width->editingFinished();
    // Five columns by the unchanged three rows make 15 cells, and the 5 typed earlier is gone.
    EXPECT_EQ(CellTexts(e), QStringList(15, "0"));
    EXPECT_EQ(e.NumberEdit(CKerStructDlg::kAnchorX)->text(), "2");
    // The framed cell is row 1, column 2 of a grid 5 wide: 1 * 5 + 2 = 7.
    EXPECT_EQ(e.CurrentCell(), e.Cells()[1 * 5 + 2]);
    // The arrows: the width grows to 6 and the anchor follows; the anchor's own arrow
    // stops at the last column.
    e.Spin(CKerStructDlg::kWidth)->UpButton()->click();
    EXPECT_EQ(e.GridWidth(), 6);
    // Six columns have no single middle; 2 is the left one of the two central columns, 2 and 3.
    EXPECT_EQ(e.NumberEdit(CKerStructDlg::kAnchorX)->text(), "2");
    // Five steps from 2 would reach 7; the last column, 5, is where they have to end, and the
    // frame moves along to cell 1 * 6 + 5 = 11.
    for (int i = 0; i < 5; ++i) e.Spin(CKerStructDlg::kAnchorX)->UpButton()->click();
    EXPECT_EQ(e.NumberEdit(CKerStructDlg::kAnchorX)->text(), "5");
    EXPECT_EQ(e.CurrentCell(), e.Cells()[1 * 6 + 5]);
    // The one message is that for the width of 10; the arrow stops at the edge without another.
    EXPECT_EQ(messages.texts.size(), 1);
  }));
}

// Each case starts from a kernel that is named "mine" and filled with 2, then spoils one thing, so
// exactly one message is due.
TEST_F(KernelPage, RefusedInputKeepsTheEditorOpenAndTheListsAsTheyWere) {
  struct Case {
    const char* what;
    std::function<void(KernelPage&, CKerStructDlg&)> input;
    QString message;
  };
  const Case cases[] = {
      {"fill with 0", [](KernelPage&, CKerStructDlg& e) { Fill(e, QStringLiteral("0")); },
       xlate_qstring("ids_pdinputvalue")},
      {"no name", [](KernelPage&, CKerStructDlg& e) { e.NameEdit()->clear(); },
       xlate_qstring("ids_pdmustname")},
      {"an anchor outside the box",
       [](KernelPage&, CKerStructDlg& e) {
         // The box is 3 wide, so the anchor column may run from 0 to 2 and the message names those
         // limits.
         e.NumberEdit(CKerStructDlg::kAnchorX)->setText(QStringLiteral("5"));
       },
       xlate_qformat("ids_intminmax", 0, 2)},
      {"a boost past 255",
       [](KernelPage&, CKerStructDlg& e) {
         e.NumberEdit(CKerStructDlg::kBoost)->setText(QStringLiteral("300"));
       },
       xlate_qformat("ids_intminmax", -255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    profile = MemoryProfileStore();
    messages.texts.clear();
    CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
    ShowPage(v);
    // The first showing has already written the built-in lists, so there are contents to compare
    // with after the refusal.
    const QByteArray file = FileBytes(Path(kKernelFileName));
    bool open = false;
    ASSERT_TRUE(WithEditor(Page().NewButton(), [&](CKerStructDlg& e) {
      Type(e.NameEdit(), QStringLiteral("mine"));
      Fill(e, QStringLiteral("2"));
      c.input(*this, e);
      e.OkButton()->click();
      open = e.isVisible();
    }));
    EXPECT_TRUE(open);
    EXPECT_EQ(messages.texts, QStringList{c.message});
    EXPECT_EQ(Listed().size(), 25);
    EXPECT_EQ(FileBytes(Path(kKernelFileName)), file);
    sheet.reset();
  }
}

// Both the page's commands and Apply have to cope with a remembered index of 0 in a list that has
// no entry 0.
TEST_F(KernelPage, DeletingTheLastEntryLeavesAnEmptyListAndApplyThenChangesNothing) {
  WriteFiles({KernelRecord{2, 2, 0, 0, 0, {{0, 0}, {1, 0}}, {0, 0}, QStringLiteral("only")}}, {});
  // Stored before the sheet opens, so the page starts on the elements and lists "only" without a
  // click.
  Store(FilterValue::kKernelKind, CKerPage::kMorphological);
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  // A copy, since Apply works on the view's own picture and the comparison needs the pixels from
  // before.
  const Dib original = v.Picture().clone();
  ShowPage(v);
  ASSERT_EQ(Listed(), QStringList{"only"});
  messages.answerYes = true;
  Page().DeleteButton()->click();
  EXPECT_EQ(messages.texts, QStringList{xlate_qstring("ids_pddeletesure")});
  EXPECT_TRUE(Listed().isEmpty());
  EXPECT_TRUE(Page().Lists().elements.empty());
  EXPECT_TRUE(ReadBack(Path(kElementFileName)).empty());
  // Nothing is left to edit, delete or apply.
  messages.texts.clear();
  // The remembered index is 0, not -1, so Edit returns without a message. The single message
  // expected below therefore comes from Delete.
  EXPECT_FALSE(WithEditor(Page().EditButton(), [](CKerStructDlg&) {}));
  Page().DeleteButton()->click();
  EXPECT_EQ(messages.texts, QStringList{xlate_qstring("ids_pdnostructure")});
  sheet->ApplyButton()->click();
  EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(original));
  // The one step is the opening; an Apply that changes nothing adds none.
  EXPECT_EQ(History().steps.size(), 1u);
}

TEST_F(KernelPage, TheMorphologicalKindHidesTheBoostAndStillStoresIt) {
  // The element carries a boost of 12 and values of 0, so the test can see what the editor keeps
  // and what it rewrites.
  WriteFiles(
      {KernelRecord{3, 1, 1, 0, 12, {{-1, 0}, {0, 0}, {1, 0}}, {0, 0, 0}, QStringLiteral("row")}},
      {});
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowPage(v);
  EXPECT_TRUE(Page().Strength().edit->isVisibleTo(&Page()));
  EXPECT_FALSE(Page().Operations()->button(0)->isVisibleTo(&Page()));
  // The click refills the list with the elements and swaps the visible controls: strength goes,
  // the operations appear.
  Click(Page().Kinds(), CKerPage::kMorphological);
  EXPECT_EQ(Saved(FilterValue::kKernelKind), CKerPage::kMorphological) << "written at once";
  EXPECT_FALSE(Page().Strength().edit->isVisibleTo(&Page()));
  EXPECT_TRUE(Page().Operations()->button(0)->isVisibleTo(&Page()));
  ASSERT_EQ(Listed(), QStringList{"row"});
  // Changing a cell under an existing name leads to the overwrite question, which has to be
  // answered with Yes.
  messages.answerYes = true;
  ASSERT_TRUE(WithEditor(Page().EditButton(), [&](CKerStructDlg& e) {
    EXPECT_FALSE(e.NumberEdit(CKerStructDlg::kBoost)->isVisibleTo(&e));
    EXPECT_FALSE(e.BoostLabel()->isVisibleTo(&e));
    // An element's points show as 1: a cell with 0 would be no point.
    EXPECT_EQ(CellTexts(e), (QStringList{"1", "1", "1"}));
    Type(e.Cells()[2], QStringLiteral("0"));
    e.OkButton()->click();
  }));
  ASSERT_EQ(Page().Lists().elements.size(), 1u);
  // The third cell was set to 0, so its point (1, 0) is dropped. The other two are stored with the
  // 1 they were shown as, and the hidden boost keeps its 12.
  EXPECT_EQ(Page().Lists().elements[0],
            (KernelRecord{3, 1, 1, 0, 12, {{-1, 0}, {0, 0}}, {1, 1}, "row"}));
}

TEST_F(KernelPage, AKernelTypedWithOnesAppliesWithWeightsOfOne) {
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  const Dib original = v.Picture().clone();
  ShowPage(v);
  ASSERT_TRUE(WithEditor(Page().NewButton(), [&](CKerStructDlg& e) {
    Type(e.NameEdit(), QStringLiteral("box"));
    Fill(e, QStringLiteral("1"));
    EXPECT_EQ(CellTexts(e), QStringList(9, "1"));
    e.OkButton()->click();
  }));
  const int at = int(Listed().indexOf("box"));
  ASSERT_GE(at, 0);
  // Nine cells of 1 have to give nine points of weight 1; the comparison covers size, anchor,
  // boost and name as well.
  EXPECT_EQ(Page().Lists().kernels[size_t(at)], Box3(1));
  Page().Strength().edit->setText(QStringLiteral("10"));
  sheet->ApplyButton()->click();
  // The expected pixels come from calling the toolkit directly on the original: 1 pass, the page's
  // default, and the strength of 10 typed above.
  EXPECT_EQ(fixtures::Pixels(v.Picture()), After(original, [](Dib& d) {
              const KernelRecord box = Box3(1);
              DibConvolve(d, *KernelView(box), 1, 10);
            }));
  // Without this the comparison above would also hold if neither side had changed a pixel.
  EXPECT_NE(fixtures::Pixels(v.Picture()), fixtures::Pixels(original));
  EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", xlate_string("ids_pdkernel")}));
}

TEST_F(KernelPage, EachKindAndOperationAppliesItsToolkitCallWithThePagesFields) {
  using Call = std::function<int(Dib&, const FilterKernel&)>;
  struct Case {
    const char* what;
    int bits;
    int kind;
    int operation;
    const char* entry;
    Call expected;
  };
  // Adapts the toolkit calls that take points and a count, with the 2 passes that each case types
  // into the page.
  const auto points = [](auto f) {
    return Call([f](Dib& d, const FilterKernel& k) { return f(d, k.points, k.count, 2); });
  };
  // The same for opening and closing, which take the whole kernel.
  const auto element = [](auto f) {
    return Call([f](Dib& d, const FilterKernel& k) { return f(d, k, 2); });
  };
  const Case cases[] = {
      {"convolution, 8 bits", 8, CKerPage::kConvolution, 0, "laplace 5x5",
       [](Dib& d, const FilterKernel& k) { return DibConvolve(d, k, 2, 7); }},
      {"convolution, 24 bits", 24, CKerPage::kConvolution, 0, "sculpt ",
       [](Dib& d, const FilterKernel& k) { return DibConvolve(d, k, 2, 7); }},
      {"erode, 8 bits", 8, CKerPage::kMorphological, CKerPage::kErode, "Cross 3x3",
       points(DibErodeGrey)},
      {"dilate, 8 bits", 8, CKerPage::kMorphological, CKerPage::kDilate, "Ring 5x5",
       points(DibDilateGrey)},
      {"open, 8 bits", 8, CKerPage::kMorphological, CKerPage::kOpen, "Circle 5x5",
       element(DibOpenGrey)},
      {"close, 8 bits", 8, CKerPage::kMorphological, CKerPage::kClose, "Row 3x1",
       element(DibCloseGrey)},
      {"erode, 24 bits", 24, CKerPage::kMorphological, CKerPage::kErode, "Cross 3x3",
       points(DibErodeColor)},
      {"dilate, 24 bits", 24, CKerPage::kMorphological, CKerPage::kDilate, "Ring 5x5",
       points(DibDilateColor)},
      {"open, 24 bits", 24, CKerPage::kMorphological, CKerPage::kOpen, "Circle 5x5",
       element(DibOpenColor)},
      {"close, 24 bits", 24, CKerPage::kMorphological, CKerPage::kClose, "Row 3x1",
       element(DibCloseColor)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    profile = MemoryProfileStore();
    CScopeView& v = OpenWithSnapshot(Noisy(40, 30, c.bits));
    const Dib original = v.Picture().clone();
    ShowPage(v);
    // The kind comes first: it refills the list, and an entry of the other kind could not be
    // selected before.
    Click(Page().Kinds(), c.kind);
    Select(QString::fromLatin1(c.entry));
    Click(Page().Operations(), c.operation);
    Page().Passes().edit->setText(QStringLiteral("2"));
    Page().Strength().edit->setText(QStringLiteral("7"));
    sheet->ApplyButton()->click();
    const KernelRecord& k = Page().ShownList()[size_t(Page().List()->currentRow())];
    // Makes sure that the record used for the expected pixels is the one selected by name.
    ASSERT_EQ(k.name, QString::fromLatin1(c.entry));
    const std::vector<uint8_t> expected =
        After(original, [&](Dib& d) { c.expected(d, *KernelView(k)); });
    EXPECT_EQ(fixtures::Pixels(v.Picture()), expected);
    EXPECT_NE(expected, fixtures::Pixels(original));
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", xlate_string("ids_pdkernel")}));
    // The page remembers its choice for the next opening.
    sheet->CancelButton()->click();
    sheet.reset();
    ShowPage(v);
    EXPECT_EQ(Page().Values().kind, c.kind);
    EXPECT_EQ(Page().List()->currentItem()->text(), QString::fromLatin1(c.entry));
    sheet.reset();
  }
}

TEST_F(KernelPage, StoredChoicesThatNameNoneReadAsTheFirst) {
  // Neither 7 nor -3 names a choice, so the page has to fall back to convolution and erosion, both
  // at position 0.
  Store(FilterValue::kKernelKind, 7);
  Store(FilterValue::kKernelOperation, -3);
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  const Dib original = v.Picture().clone();
  ShowPage(v);
  EXPECT_EQ(Page().Kinds()->checkedId(), CKerPage::kConvolution);
  EXPECT_EQ(Page().Operations()->checkedId(), CKerPage::kErode);
  Page().Strength().edit->setText(QStringLiteral("10"));
  sheet->ApplyButton()->click();
  // No entry was stored, so the remembered index is its default 0 and Apply has to use the first
  // kernel.
  const KernelRecord first = Page().Lists().kernels.front();
  EXPECT_EQ(fixtures::Pixels(v.Picture()),
            After(original, [&](Dib& d) { DibConvolve(d, *KernelView(first), 1, 10); }));
}

TEST_F(KernelPage, DeleteWantsBothKindsToHaveAChoice) {
  // The page opens on the convolution kernels, and only the shown kind's -1 is turned into 0. The
  // element's -1 therefore stays and blocks Delete.
  Store(FilterValue::kMorphologicalStruct, -1);
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowPage(v);
  messages.answerYes = true;
  Page().DeleteButton()->click();
  EXPECT_EQ(messages.texts, QStringList{xlate_qstring("ids_pdselectstructure")});
  EXPECT_EQ(Listed().size(), 25);
  // Choosing an element gives both kinds a choice: the convolution kernel shown then
  // goes.
  Click(Page().Kinds(), CKerPage::kMorphological);
  Click(Page().Kinds(), CKerPage::kConvolution);
  messages.texts.clear();
  Select(QStringLiteral("sculpt "));
  Page().DeleteButton()->click();
  EXPECT_EQ(messages.texts, QStringList{xlate_qstring("ids_pddeletesure")});
  EXPECT_FALSE(Listed().contains("sculpt "));
  EXPECT_EQ(Listed().size(), 24);
  // After a deletion the first entry is selected, wherever the deleted one stood.
  EXPECT_EQ(Page().List()->currentRow(), 0);
  EXPECT_EQ(Names(ReadBack(Path(kKernelFileName))), Listed());
}

TEST_F(KernelPage, TheCellsFollowTheDialogsWidthAndTheSpaceBetweenItsRows) {
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowPage(v);
  ASSERT_TRUE(WithEditor(Page().NewButton(), [&](CKerStructDlg& e) {
    const int w = e.width();
    const QRect size = e.NumberEdit(CKerStructDlg::kWidth)->geometry();
    // The cells lie between `b`, just below the size row, and `t`, the top of the anchor row.
    const int b = size.top() + size.height();
    const int t = e.NumberEdit(CKerStructDlg::kAnchorX)->geometry().top();
    // Example: a width of 320 gives cells 30 wide and gaps of 5, so nine columns take 9 * 30 + 8 *
    // 5 = 310. With 92 between the rows, cells are 8 high with gaps of 2, and nine rows take 88.
    // The multiplications come before the integer divisions, which round down.
    const int cellWidth = w * 3 / 32, gap = w * 3 / 192, cellHeight = 2 * (t - b) / 23,
              rowGap = 2 * (t - b) / 92;
    // Nine is the largest size the editor accepts. Going from 3 to 9 and then to 1 makes the grid
    // grow and shrink in the same editor.
    for (const int n : {3, 9, 1}) {
      SCOPED_TRACE(n);
      e.BuildCellGrid(n, n, 4);
      ASSERT_EQ(e.Cells().size(), size_t(n * n));
      // What the cells and gaps leave over is halved, which centres the grid: in the example
      // above, (320 - 310) / 2 = 5.
      const int left = (w - (n - 1) * gap - n * cellWidth) / 2;
      const int top = b + (t - b - (n - 1) * rowGap - n * cellHeight) / 2;
      for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column) {
          const QLineEdit* cell = e.Cells()[size_t(row * n + column)];
          EXPECT_EQ(cell->geometry(),
                    QRect(left + column * (cellWidth + gap), top + row * (cellHeight + rowGap),
                          cellWidth, cellHeight))
              << row << ',' << column;
          EXPECT_EQ(cell->text(), "4");
        }
      // Nine rows fit between the size and the anchor rows, nine columns within the width.
      EXPECT_GE(e.Cells().front()->geometry().top(), b);
      EXPECT_LE(e.Cells().back()->geometry().bottom(), t);
      EXPECT_GE(e.Cells().front()->geometry().left(), 0);
      EXPECT_LE(e.Cells().back()->geometry().right(), w);
      // Column n - 1 of row 0 is the last cell of the first row, index n - 1. Its frame reaches 3
      // beyond the cell at the sides and 2 above and below.
      e.SetCurrentCell(n, n - 1, 0);
      EXPECT_EQ(e.CurrentFrame(), e.Cells()[size_t(n - 1)]->geometry().adjusted(-3, -2, 3, 2));
    }
  }));
}

TEST_F(KernelPage, TheListsComeFromTheDataFolderTheSettingsName) {
  // A fresh installation: the built-in lists, written once into the settings' folder.
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowPage(v);
  // The built-in lists hold 9 elements and 25 kernels; the counts of 24, 25 and 26 in the other
  // tests start from there.
  EXPECT_EQ(Page().Lists().elements.size(), 9u);
  EXPECT_EQ(Page().Lists().kernels.size(), 25u);
  EXPECT_EQ(ReadBack(Path(kKernelFileName)), Page().Lists().kernels);
  EXPECT_EQ(Saved(FilterValue::kFirstOpen), 0);
  // The next showing needs a new page, because this one would not read its lists again.
  sheet.reset();
  // From then on the files hold the lists.
  KernelList mine{KernelRecord{1, 1, 0, 0, 0, {{0, 0}}, {2}, QStringLiteral("mine")}};
  QFile file(Path(kKernelFileName));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::fromStdString(KernelFileBytes(mine)));
  // Closing flushes the bytes to the disk before the page opens the same file.
  file.close();
  ShowPage(v);
  // The first opening is recorded as done, so the single entry is shown as it is and no built-in
  // kernel joins it.
  EXPECT_EQ(Listed(), QStringList{"mine"});
  // Without a folder set, the program's folder.
  EXPECT_EQ(ImageSettings().DataFolder(), QCoreApplication::applicationDirPath());
}

}  // namespace
}  // namespace kestrix
