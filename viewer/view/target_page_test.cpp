// The target list page: adding with the duplicate refusal, the blank name, moving and
// removing with the buttons' rule, import and export through the page's file
// services, and what OK hands on (offscreen).
#include "view/target_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <map>
#include <queue>

#include "name_dlg.h"
#include "test_message_sink.h"

namespace kestrix {
namespace {

// Replaces the page's surroundings with plain members, so no file or dialog is touched: files acts
// as the disk, typed holds the coming answers of the name prompt, chosenFile is the answer of the
// file dialog, and applied records each list handed over by OnApply.
class TargetPage : public ::testing::Test {
 protected:
  // The callbacks capture the fixture itself, so a test can change chosenFile or typed after the
  // page is built and the next call sees it.
  TargetPageServices Services() {
    TargetPageServices s;
    s.readFile = [this](const QString& path, QStringList* names) {
      const auto it = files.find(path);
      // A path without an entry counts as refused, and the output list stays untouched.
      if (it == files.end()) return false;
      *names = it->second;
      return true;
    };
    s.writeFile = [this](const QString& path, const QStringList& names) {
      files[path] = names;
      return true;
    };
    s.apply = [this](const QStringList& names) { applied.push_back(names); };
    s.chooseFile = [this](QWidget*, bool) { return chosenFile; };
    s.askName = [this](QWidget*) -> std::optional<QString> {
      // An exhausted queue plays the part of a cancelled prompt.
      if (typed.empty()) return std::nullopt;
      QString name = typed.front();
      typed.pop();
      return name;
    };
    return s;
  }
  // Joins the number and name columns as shown, for example "1 M31", so that a check covers the
  // numbering as well as the order.
  QStringList Rows(const CTargetPage& page) {
    QStringList rows;
    for (int i = 0; i < page.List()->topLevelItemCount(); ++i)
      rows << page.List()->topLevelItem(i)->text(0) + QLatin1Char(' ') + page.List()->topLevelItem(i)->text(1);
    return rows;
  }
  // Goes through the widget's own selection, so the page's selection signal fires and the buttons
  // update as they would for a user.
  void Select(CTargetPage& page, std::initializer_list<int> rows) {
    page.List()->clearSelection();
    for (int r : rows) page.List()->topLevelItem(r)->setSelected(true);
  }

  std::map<QString, QStringList> files;
  std::vector<QStringList> applied;
  std::queue<QString> typed;
  QString chosenFile;
};

TEST_F(TargetPage, ANameAddedTwiceIsRefusedNamingItAndKeptOnce) {
  RecordingMessageSink boxes;
  CTargetPage page({QStringLiteral("M31")}, Services());
  int modified = 0;
  QObject::connect(&page, &CTargetPage::Modified, [&modified] { ++modified; });
  typed.push(QStringLiteral("M42"));
  typed.push(QStringLiteral("M42"));
  typed.push(QStringLiteral("m42"));  // names compare exactly
  page.OnAdd();
  page.OnAdd();
  // The first M42 is accepted silently; only the second raises a box.
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("\"M42\""))) << boxes.texts[0].toStdString();
  EXPECT_EQ(boxes.icons[0], MessageIcon::Information);
  page.OnAdd();
  EXPECT_EQ(page.Names(), (QStringList{"M31", "M42", "m42"}));
  EXPECT_EQ(Rows(page), (QStringList{"1 M31", "2 M42", "3 m42"}));
  // Two of the three answers were accepted, and the refused duplicate emits no signal.
  EXPECT_EQ(modified, 2);
  page.OnAdd();  // cancelled
  EXPECT_EQ(page.Names().size(), 3);
}

TEST_F(TargetPage, ABlankNameCannotBeConfirmed) {
  // The dialog is never run; setting the text alone must update both the OK button and the name.
  std::unique_ptr<CNameDlg> dialog = MakeTargetNameDlg(nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Target"));
  EXPECT_FALSE(dialog->OkButton()->isEnabled());
  dialog->Edit()->setText(QStringLiteral("   "));
  EXPECT_FALSE(dialog->OkButton()->isEnabled());
  dialog->Edit()->setText(QStringLiteral("  NGC 7000 "));
  EXPECT_TRUE(dialog->OkButton()->isEnabled());
  // The stored name is already trimmed, before any confirmation.
  EXPECT_EQ(dialog->name, QStringLiteral("NGC 7000"));
}

TEST_F(TargetPage, MovingAndRemovingFollowOneSelectedRow) {
  CTargetPage page({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, Services());
  QPushButton* remove = page.Button(1343);
  QPushButton* up = page.Button(1346);
  QPushButton* down = page.Button(1350);
  // No row, one row and two rows. The single case uses the middle row, where both moves are
  // possible.
  struct Case {
    std::initializer_list<int> rows;
    bool enabled;
  } cases[] = {{{}, false}, {{1}, true}, {{0, 2}, false}};
  for (const Case& c : cases) {
    Select(page, c.rows);
    EXPECT_EQ(remove->isEnabled(), c.enabled);
    EXPECT_EQ(up->isEnabled(), c.enabled);
    EXPECT_EQ(down->isEnabled(), c.enabled);
  }
  // C swaps with B and stays selected at row 1, so the next OnUp needs no new selection and brings
  // it to the top.
  Select(page, {2});
  page.OnUp();
  EXPECT_EQ(page.Names(), (QStringList{"A", "C", "B"}));
  EXPECT_EQ(page.List()->selectedItems().front()->text(1), QStringLiteral("C")) << "the moved name stays selected";
  page.OnUp();
  page.OnUp();  // already first: nothing
  EXPECT_EQ(page.Names(), (QStringList{"C", "A", "B"}));
  Select(page, {2});
  page.OnDown();  // already last: nothing
  EXPECT_EQ(page.Names(), (QStringList{"C", "A", "B"}));
  // Row 1 holds A here. B moves up from row 2 and must be renumbered from 3 to 2.
  Select(page, {1});
  page.OnRemove();
  EXPECT_EQ(page.Names(), (QStringList{"C", "B"}));
  EXPECT_EQ(Rows(page), (QStringList{"1 C", "2 B"}));
  EXPECT_TRUE(page.List()->selectedItems().isEmpty());
  Select(page, {0});
  page.OnRemove();
  // Each removal clears the selection, so the remaining name has to be selected again before the
  // buttons are checked.
  Select(page, {0});
  EXPECT_TRUE(remove->isEnabled());
  EXPECT_FALSE(up->isEnabled()) << "one name cannot move";
}

TEST_F(TargetPage, ImportReplacesTheListWithoutMarkingThePageAndOkHandsItOn) {
  CTargetPage page({QStringLiteral("A"), QStringLiteral("B")}, Services());
  int modified = 0;
  QObject::connect(&page, &CTargetPage::Modified, [&modified] { ++modified; });
  chosenFile = QStringLiteral("/out.tgt");
  page.OnExport();
  EXPECT_EQ(files[chosenFile], (QStringList{"A", "B"}));

  chosenFile = QStringLiteral("/refused.tgt");  // the reader refuses it
  page.OnImport();
  EXPECT_EQ(page.Names(), (QStringList{"A", "B"}));
  // Three names replace two, which shows that the import does not merge with or append to the old
  // list.
  files[QStringLiteral("/other.tgt")] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
  chosenFile = QStringLiteral("/other.tgt");
  page.OnImport();
  EXPECT_EQ(Rows(page), (QStringList{"1 X", "2 Y", "3 Z"}));
  // Covers the export, the refused import and the successful one together.
  EXPECT_EQ(modified, 0);
  chosenFile.clear();  // cancelled
  page.OnImport();
  EXPECT_EQ(page.Names().size(), 3);

  EXPECT_TRUE(page.OnApply());
  // One OnApply makes one call that carries the whole list.
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], (QStringList{"X", "Y", "Z"}));
}

}  // namespace
}  // namespace kestrix
