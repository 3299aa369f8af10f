/*
 * Drives the page and its name dialog through their public methods on real files in a test folder,
 * while settings, message boxes and the file launcher are test doubles. The fixture's callbacks
 * read its members when they are called, so a test can set `name`, `removeFails` or the answer to
 * a question just before the action that uses it. Templates must be added before the page is
 * built, because the constructor lists the folder and seeds an empty one.
 */
#include "report/report_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cerrno>

#include "error_boxes.h"
#include "profile_store.h"
#include "recording_message_sink.h"
#include "report/testing_report.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using testing::FileLauncher;

struct ReportPageTest : ::testing::Test {
  testing::TemplateHome templates;
  MemoryProfileStore profile;
  RecordingMessageSink messages;
  std::optional<QString> name;  // what the clone's name dialog answers
  // Records the attempts, failed ones included.
  std::vector<QString> removed;
  bool removeFails = false;

  // The callbacks capture the fixture, so a page built from them must not outlive it.
  ReportPageServices Services() {
    ReportPageServices s;
    s.place = templates.place;
    s.shipped = QString::fromUtf8(KX_SHIPPED_TEMPLATES);
    s.profile = &profile;
    s.askName = [this](QWidget*, bool, const QString&) { return name; };
    s.removeFile = [this](const QString& path) {
      removed.push_back(path);
      if (removeFails) {
        // Set as a failing removal would set it, because the page's error box takes its reason
        // from errno.
        errno = EACCES;
        return false;
      }
      return QFile::remove(path);
    };
    return s;
  }
  // Keeps the list's order, so comparing the result also checks the sorting.
  QStringList Names(const CReportPage& page) const {
    QStringList names;
    for (const QString& p : page.Paths()) names << QFileInfo(p).fileName();
    return names;
  }
  QString Selected(const CReportPage& page) const { return QFileInfo(page.List()->currentText()).fileName(); }
};

TEST_F(ReportPageTest, AnEmptyFolderReceivesTheShippedTemplatesBeforeListing) {
  // No template was added, so the constructor has to install the shipped ones before it fills the
  // list.
  CReportPage page(Services());
  EXPECT_EQ(Names(page), (QStringList{"Kestrix.docx", "Kestrix.xlsx", QString::fromUtf8("Maß & Zahl.docx")}));
  EXPECT_EQ(Selected(page), "Kestrix.docx") << "the product's name is the default setting";
  EXPECT_EQ(page.Tip()->toPlainText(), xlate_qstring("ids_reporttip"));
  EXPECT_TRUE(page.Tip()->isReadOnly());
  EXPECT_EQ(page.windowTitle(), xlate_qstring("ids_report"));
  for (const int id : {kEditButtonId, kCloneButtonId, kDeleteButtonId, kResetButtonId})
    EXPECT_TRUE(page.Button(id)->isEnabled()) << id;
}

// The setting chooses the entry by file name, ignoring case; an empty one counts as
// the product's name; one naming no template leaves the first entry chosen.
TEST_F(ReportPageTest, TheSettingSelectsItsTemplate) {
  templates.Add(QStringLiteral("b.docx"));
  templates.Add(QStringLiteral("Kestrix.docx"));
  templates.Add(QStringLiteral("a.xlsx"));
  // An absent setting takes the default passed to GetProfileString, while a stored empty text is
  // replaced later, by TemplateSettingFileName; both end at Kestrix.docx. "gone.docx" matches
  // nothing and falls to index 0, a.xlsx.
  const std::pair<std::optional<const char*>, const char*> cases[] = {
      {std::nullopt, "Kestrix.docx"}, {"", "Kestrix.docx"}, {"A.XLSX", "a.xlsx"}, {"gone.docx", "a.xlsx"}};
  for (const auto& [setting, selected] : cases) {
    // A fresh store for each case, so no setting carries over from the one before.
    profile = MemoryProfileStore();
    if (setting) profile.WriteProfileString("Settings", "Report", *setting);
    CReportPage page(Services());
    EXPECT_EQ(Names(page), (QStringList{"a.xlsx", "b.docx", "Kestrix.docx"})) << "sorted by the list itself";
    EXPECT_EQ(Selected(page), QString::fromLatin1(selected)) << setting.value_or("(none)");
  }
}

TEST_F(ReportPageTest, SelectingMarksThePageAndApplyStoresTheFileName) {
  templates.Add(QStringLiteral("a.docx"));
  templates.Add(QStringLiteral("b.xlsx"));
  CReportPage page(Services());
  int modified = 0;
  QObject::connect(&page, &CReportPage::Modified, [&] { ++modified; });
  page.List()->setCurrentIndex(1);
  // setCurrentIndex does not send `activated`, so the user's choice is imitated by emitting it.
  emit page.List()->activated(1);
  EXPECT_EQ(modified, 1);
  EXPECT_TRUE(page.OnApply());
  EXPECT_EQ(profile.GetProfileString("Settings", "Report", ""), "b.xlsx");
}

TEST_F(ReportPageTest, TheLastTemplateCannotBeDeleted) {
  templates.Add(QStringLiteral("only.docx"));
  CReportPage page(Services());
  EXPECT_FALSE(page.Button(kDeleteButtonId)->isEnabled());
  // A Yes is ready, so the unchanged list and the absence of a question show that OnDelete
  // returned before asking.
  messages.answer = true;
  page.OnDelete();
  EXPECT_TRUE(messages.asked.empty());
  EXPECT_EQ(Names(page), QStringList{"only.docx"});
}

// A delete that fails is reported, and the template stays listed, since it is still
// there; one that succeeds leaves the list and marks the page.
TEST_F(ReportPageTest, AFailedDeleteIsReportedAndKeepsItsEntry) {
  templates.Add(QStringLiteral("a.docx"));
  templates.Add(QStringLiteral("b.docx"));
  CReportPage page(Services());
  int modified = 0;
  QObject::connect(&page, &CReportPage::Modified, [&] { ++modified; });
  // Selects b.docx for three rounds: answered No, answered Yes with a failing removal, and
  // answered Yes with a working one.
  page.List()->setCurrentIndex(1);
  messages.answer = false;
  page.OnDelete();
  ASSERT_EQ(messages.asked.size(), 1u);
  EXPECT_EQ(messages.asked[0].text, xlate_qstring("ids_deleteitem"));
  EXPECT_TRUE(removed.empty()) << "No deletes nothing";

  messages.answer = true;
  removeFails = true;
  page.OnDelete();
  EXPECT_EQ(Names(page), (QStringList{"a.docx", "b.docx"}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, LastErrorBoxText(EACCES));
  // Neither the refusal nor the failure may mark the page as changed.
  EXPECT_EQ(modified, 0);

  // The failure left the selection on b.docx, so the same call now removes it.
  removeFails = false;
  page.OnDelete();
  EXPECT_EQ(Names(page), QStringList{"a.docx"});
  EXPECT_FALSE(QFileInfo::exists(templates.Path(QStringLiteral("b.docx"))));
  // The selection moves to index 0, and with one template left Delete is switched off.
  EXPECT_EQ(Selected(page), "a.docx");
  EXPECT_EQ(modified, 1);
  EXPECT_FALSE(page.Button(kDeleteButtonId)->isEnabled());
}

// A clone takes its kind's extension, lands in the list without moving the selection
// and opens for editing.
TEST_F(ReportPageTest, ACloneIsCompletedListedAndOpened) {
  // The two contents differ, so a later comparison shows which template was copied.
  templates.Add(QStringLiteral("a.docx"), "document");
  templates.Add(QStringLiteral("b.xlsx"), "workbook");
  const struct {
    int source;
    const char* typed;
    const char* made;
  } cases[] = {{1, "Counts", "Counts.xlsx"}, {1, "Totals.", "Totals.xlsx"}, {0, "Weekly", "Weekly.docx"},
               {0, "Plain.docx", "Plain.docx"}};
  // Clones of earlier cases stay in the folder, but their names sort after b.xlsx, so indexes 0
  // and 1 mean the same sources in each round.
  for (const auto& c : cases) {
    CReportPage page(Services());
    page.List()->setCurrentIndex(c.source);
    const QString source = page.List()->currentText();
    name = QString::fromLatin1(c.typed);
    // Made anew for each case, so exactly one opened file is expected.
    FileLauncher launcher;
    page.OnClone();
    const QString made = templates.Path(QString::fromLatin1(c.made));
    EXPECT_EQ(testing::ReadFile(made), testing::ReadFile(source)) << c.typed;
    EXPECT_TRUE(page.Paths().contains(made)) << c.typed;
    // Adding the clone must leave the source selected.
    EXPECT_EQ(page.List()->currentText(), source);
    ASSERT_EQ(launcher.urls.size(), 1u);
    EXPECT_EQ(launcher.urls[0], QUrl::fromLocalFile(made));
    EXPECT_TRUE(page.Button(kCloneButtonId)->isEnabled());
  }
  // Cancelled: nothing is made.
  CReportPage page(Services());
  const int before = page.List()->count();
  // An empty answer stands for a cancelled dialog.
  name.reset();
  page.OnClone();
  EXPECT_EQ(page.List()->count(), before);
}

TEST_F(ReportPageTest, EditOpensTheTemplateItselfOrSaysWhichApplicationIsMissing) {
  templates.Add(QStringLiteral("a.docx"));
  templates.Add(QStringLiteral("b.xlsx"));
  CReportPage page(Services());
  {
    // The block ends this launcher before the refusing one takes over.
    FileLauncher launcher;
    page.OnEdit();
    ASSERT_EQ(launcher.urls.size(), 1u);
    EXPECT_EQ(launcher.urls[0], QUrl::fromLocalFile(templates.Path(QStringLiteral("a.docx"))));
  }
  FileLauncher refusing(true);
  page.OnEdit();
  // The first refused attempt was for the document at index 0; this one is for the workbook, which
  // has a message of its own.
  page.List()->setCurrentIndex(1);
  page.OnEdit();
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].text, xlate_qstring("ids_noword"));
  EXPECT_EQ(messages.shown[1].text, xlate_qstring("ids_noexcel"));
}

TEST_F(ReportPageTest, ResetReplacesEveryTemplateByTheShippedOnes) {
  templates.Add(QStringLiteral("mine.docx"));
  // Different content under a shipped name shows that a reset replaces the file and does not
  // merely add missing ones.
  templates.Add(QStringLiteral("Kestrix.docx"), "changed");
  CReportPage page(Services());
  // After a No the user's own template must still be listed.
  messages.answer = false;
  page.OnReset();
  EXPECT_EQ(Names(page), (QStringList{"Kestrix.docx", "mine.docx"}));
  messages.answer = true;
  page.OnReset();
  EXPECT_EQ(messages.asked.back().text, xlate_qstring("ids_reportresall"));
  EXPECT_EQ(Names(page), (QStringList{"Kestrix.docx", "Kestrix.xlsx", QString::fromUtf8("Maß & Zahl.docx")}));
  // Compares bytes, since the name alone would also match the changed file.
  EXPECT_EQ(testing::ReadFile(templates.Path(QStringLiteral("Kestrix.docx"))),
            testing::ReadFile(QString::fromUtf8(KX_SHIPPED_TEMPLATES) + QStringLiteral("/Kestrix.docx")));
}

// The clone's name: trimmed, no character a file cannot have, and not the name of a
// template already there once completed; the dialog stays open after a refusal.
TEST_F(ReportPageTest, TheNameDialogRefusesBadAndTakenNames) {
  templates.Add(QStringLiteral("Counts.xlsx"));
  // "Counts" is taken only as a workbook: as a document it becomes "Counts.docx", which the folder
  // lacks. " Counts.xlsx " is refused because trimming comes before the lookup.
  const struct {
    bool workbook;
    const char* typed;
    const char* shown;  // null: accepted
  } cases[] = {
      {true, "a/b", "ids_filenr"},       {true, "a?", "ids_filenr"},      {false, "x<y", "ids_filenr"},
      {true, "Counts", "ids_errsamename"}, {true, "Counts.", "ids_errsamename"}, {true, " Counts.xlsx ", "ids_errsamename"},
      {false, "Counts", nullptr},         {true, "Totals", nullptr},
  };
  for (const auto& c : cases) {
    messages.shown.clear();
    CReportNameDlg dialog(c.workbook, templates.Folder());
    // Called by hand, as the dialog is not run modally here.
    dialog.OnInitDialog();
    dialog.Edit()->setText(QString::fromLatin1(c.typed));
    dialog.accept();
    if (c.shown) {
      ASSERT_EQ(messages.shown.size(), 1u) << c.typed;
      EXPECT_EQ(messages.shown[0].text, xlate_qstring(c.shown)) << c.typed;
      EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
      EXPECT_NE(dialog.result(), QDialog::Accepted) << c.typed;
    } else {
      EXPECT_TRUE(messages.shown.empty()) << c.typed;
      EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
      // The accepted name carries no added extension; completing it is left to the caller.
      EXPECT_EQ(dialog.name, QString::fromLatin1(c.typed).trimmed());
    }
  }
  CReportNameDlg blank(false, templates.Folder());
  blank.OnInitDialog();
  // Spaces alone trim to nothing, so OK stays disabled.
  blank.Edit()->setText(QStringLiteral("   "));
  EXPECT_FALSE(blank.OkButton()->isEnabled());
  CReportNameDlg longName(false, templates.Folder());
  longName.OnInitDialog();
  longName.Edit()->setText(QString(300, QLatin1Char('n')));
  longName.accept();
  // Of 300 characters 255 remain: the limit of 256 is one more than the longest name.
  EXPECT_EQ(longName.name.size(), kTemplateNameMax - 1);
}

// The sheet opens the registered page as its Report page, and its Apply is the page's.
TEST_F(ReportPageTest, TheSheetShowsThePageThroughTheRegistry) {
  templates.Add(QStringLiteral("a.docx"));
  templates.Add(QStringLiteral("b.docx"));
  PageRegistry registry;
  // From here on the page is reached only through the registry and the sheet, as a check of the
  // factory's wiring.
  AddReportPage(registry, Services());
  const int index = PreferencesPageIndex(Edition::kStandard, PrefsPage::Report);
  ASSERT_GE(index, 0);
  CPreferencesSheet sheet(nullptr, Edition::kStandard, registry, index);
  auto* page = qobject_cast<CReportPage*>(sheet.Page(index));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(sheet.PageTitle(index), xlate_qstring("ids_report"));
  page->List()->setCurrentIndex(1);
  // ApplyAll has to arrive at OnApply, which the stored file name then proves.
  EXPECT_TRUE(sheet.ApplyAll());
  EXPECT_EQ(profile.GetProfileString("Settings", "Report", ""), "b.docx");
}

}  // namespace
}  // namespace kestrix
