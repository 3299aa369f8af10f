/*
 * Runs GenerateReport against real files in temporary folders, with the outer steps replaced: the
 * fill is a recording lambda, the clock stands still, and message boxes and opened URLs are
 * collected for checking. Each test arranges templates and the "Report" setting, runs the command,
 * then compares the recorded fills, messages and launches. The template bytes are short marks such
 * as "K" or "W", which show which file was copied.
 */
#include "report/generate_report.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

#include "error_boxes.h"
#include "profile_store.h"
#include "recording_message_sink.h"
#include "report/testing_report.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using testing::FileLauncher;
using testing::ReadFile;

// One call of the fill, with the arguments it was given.
struct Filled {
  QString path;
  QByteArray bytes;  // the copy as the fill found it
  bool workbook;
  office::ReportValues values;
};

// The services hold pointers and lambdas into this fixture, so they must not outlive the test that
// asked for them.
struct GenerateReportTest : ::testing::Test {
  testing::TemplateHome templates;
  QTemporaryDir instance;
  MemoryProfileStore profile;
  RecordingMessageSink messages;
  std::vector<Filled> fills;
  bool fillSucceeds = true;

  ReportServices Services() {
    ReportServices s;
    s.place = templates.place;
    s.shipped = QString::fromUtf8(KX_SHIPPED_TEMPLATES);
    s.profile = &profile;
    // The same folder is returned on each call, so name clashes between copies are possible and
    // CopiesNeverReplaceEachOther has something to prove.
    s.makeTempFolder = [this]() -> std::optional<QString> {
      const QString folder = instance.filePath(QStringLiteral("report"));
      QDir().mkpath(folder);
      return folder;
    };
    s.clock = [] { return QDateTime(QDate(2005, 3, 7), QTime(8, 9, 10)); };
    s.locale = QLocale::c();
    // The file is read during the call, which proves that the copy was complete on disk before the
    // fill began. The flag is looked up at call time, so a test can change it after Services() has
    // returned.
    s.fill = [this](const QString& path, const office::ReportValues& values, bool workbook) {
      fills.push_back({path, ReadFile(path), workbook, values});
      return fillSucceeds;
    };
    return s;
  }
  void SetUp() override {
    templates.Add(QStringLiteral("Kestrix.docx"), "K");
    templates.Add(QStringLiteral("Weekly.docx"), "W");
    templates.Add(QStringLiteral("x.docx"), "inside");
    templates.Add(QStringLiteral("Counts.xlsx"), "C");
    // Beside the folder, where a path in the setting would reach.
    testing::WriteFile(templates.home.path() + QStringLiteral("/Halvane/x.docx"), "outside");
  }
  QStringList Shown() const {
    QStringList texts;
    for (const auto& m : messages.shown) texts << m.text;
    return texts;
  }
};

// Each setting (or name given) picks one template of the folder, whose copy is filled
// and handed to the launcher; the template itself stays as it was.
TEST_F(GenerateReportTest, TheTemplateOfTheSettingOrNameIsCopiedFilledAndOpened) {
  // A missing or empty setting falls back to the product's template, and a given name wins over
  // the setting, as in "Weekly" with "Counts.xlsx". The two cases with "../" must yield "inside",
  // the file in the folder, and not the one beside it. An empty expected content means that no
  // report is made.
  const struct {
    std::optional<const char*> setting;
    const char* name;
    QByteArray copied;
    bool workbook;
  } cases[] = {
      {std::nullopt, "", "K", false},  {"", "", "K", false},          {"Weekly", "", "W", false},
      {"Weekly.", "", "W", false},     {"weekly.docx", "", "", false}, {"../x.docx", "", "inside", false},
      {"Counts.xlsx", "", "C", true},  {"Weekly", "Counts.xlsx", "C", true}, {"", "../../x.docx", "inside", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting.value_or("(none)") + std::string(" / ") + c.name);
    // A fresh store is needed to tell an absent setting from an empty one, and to drop the
    // previous case's value.
    profile = MemoryProfileStore();
    if (c.setting) profile.WriteProfileString("Settings", "Report", *c.setting);
    fills.clear();
    messages.shown.clear();
    FileLauncher launcher;
    const QString copy = GenerateReport(Services(), {}, {}, QString::fromUtf8(c.name));
    if (c.copied.isEmpty()) {  // names are matched as the file system does: exactly
      EXPECT_TRUE(copy.isEmpty());
      EXPECT_TRUE(fills.empty());
      EXPECT_EQ(messages.shown.size(), 1u);
      continue;
    }
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].bytes, c.copied);
    EXPECT_EQ(fills[0].workbook, c.workbook);
    EXPECT_EQ(fills[0].path, copy);
    EXPECT_EQ(QFileInfo(copy).absolutePath(), instance.filePath(QStringLiteral("report")));
    // The suffix has to follow the template's kind, since the desktop picks the application by it.
    EXPECT_TRUE(QRegularExpression(c.workbook ? "^TMP\\w{6}\\.xlsx$" : "^TMP\\w{6}\\.docx$")
                    .match(QFileInfo(copy).fileName()).hasMatch()) << copy.toStdString();
    ASSERT_EQ(launcher.urls.size(), 1u);
    EXPECT_EQ(launcher.urls[0], QUrl::fromLocalFile(copy));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
  }
  // Checked after all the cases, so a write to a template by any of them would show here.
  EXPECT_EQ(ReadFile(templates.Path(QStringLiteral("Weekly.docx"))), "W");
  EXPECT_EQ(ReadFile(templates.home.path() + QStringLiteral("/Halvane/x.docx")), "outside");
}

// Every report gets a copy of its own, even in one folder.
TEST_F(GenerateReportTest, CopiesNeverReplaceEachOther) {
  // Stands in for the desktop while it is in scope, so no real application is started.
  FileLauncher launcher;
  const QString first = GenerateReport(Services(), {}, {}, {});
  const QString second = GenerateReport(Services(), {}, {}, {});
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  EXPECT_NE(first, second);
  EXPECT_TRUE(QFileInfo::exists(first));
  EXPECT_TRUE(QFileInfo::exists(second));
}

TEST_F(GenerateReportTest, TheFillReceivesTheStampsAndThePictures) {
  FileLauncher launcher;
  // Default pictures are enough, as only their number is compared.
  std::vector<Dib> pictures(2);
  GenerateReport(Services(), pictures, {ReportSheet{}}, {});
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].values.stamps.front(), (std::pair<QString, QString>("{{YYYY}}", "2005")));
  EXPECT_EQ(fills[0].values.images.size(), 2u);
  EXPECT_EQ(fills[0].values.sheets.size(), 1u);
}

// A missing template brings the shipped ones back first; one still missing fails at
// the copy with the system's error.
TEST_F(GenerateReportTest, AMissingTemplateInstallsTheShippedOnesFirst) {
  // With no setting stored, this is the template the command looks for, so removing it forces the
  // installation.
  QFile::remove(templates.Path(QStringLiteral("Kestrix.docx")));
  FileLauncher launcher;
  ASSERT_FALSE(GenerateReport(Services(), {}, {}, {}).isEmpty());
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].bytes, ReadFile(QString::fromUtf8(KX_SHIPPED_TEMPLATES) + QStringLiteral("/Kestrix.docx")));
  // The shipped file with the encoded name must arrive under its decoded one, and the installation
  // restores it along with the template asked for.
  EXPECT_TRUE(QFileInfo::exists(templates.Path(QString::fromUtf8("Maß & Zahl.docx"))));

  fills.clear();
  // No shipped template has this name, so installing cannot help and the copy step reports ENOENT.
  profile.WriteProfileString("Settings", "Report", "Gone");
  EXPECT_TRUE(GenerateReport(Services(), {}, {}, {}).isEmpty());
  EXPECT_TRUE(fills.empty());
  EXPECT_EQ(Shown(), QStringList{LastErrorBoxText(ENOENT)});
  EXPECT_EQ(launcher.urls.size(), 1u) << "only the first report was opened";
}

TEST_F(GenerateReportTest, FailuresAreShownAndOpenNothing) {
  // A folder with a template's name exists but cannot be opened as a file, which reaches the
  // denied message without depending on file permissions.
  QDir().mkpath(templates.Path(QStringLiteral("Folder.docx")));
  const struct {
    const char* what;
    std::function<void(ReportServices&)> change;
    const char* setting;
    QString shown;
  } cases[] = {
      {"a template that cannot be read", {}, "Folder.docx",
       xlate_qstring("ids_reportdenied") + QLatin1Char('\n') + templates.Path(QStringLiteral("Folder.docx"))},
      {"no temporary folder", [](ReportServices& s) { s.makeTempFolder = [] { return std::nullopt; }; }, "Kestrix",
       LastErrorBoxText(ENOENT)},
      {"a package that does not fill", [this](ReportServices&) { fillSucceeds = false; }, "Kestrix",
       SystemErrorBoxText(kInvalidTemplateCode)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.shown.clear();
    // The last case turns this off through its change function, so it is set again before each
    // case, ahead of that call.
    fillSucceeds = true;
    profile.WriteProfileString("Settings", "Report", c.setting);
    ReportServices s = Services();
    if (c.change) c.change(s);
    FileLauncher launcher;
    EXPECT_TRUE(GenerateReport(s, {}, {}, {}).isEmpty());
    EXPECT_EQ(Shown(), QStringList{c.shown});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(launcher.urls.empty());
  }
}

// No application for the kind: the filled copy stays, and the user is told which
// kind of program is missing.
TEST_F(GenerateReportTest, ARefusingLauncherNamesTheMissingApplication) {
  FileLauncher refusing(true);
  for (const auto& [name, key] : {std::pair("Weekly.docx", "ids_noword"), std::pair("Counts.xlsx", "ids_noexcel")}) {
    messages.shown.clear();
    EXPECT_TRUE(GenerateReport(Services(), {}, {}, QString::fromLatin1(name)).isEmpty());
    EXPECT_EQ(Shown(), QStringList{xlate_qstring(key)});
    EXPECT_EQ(messages.shown.at(0).icon, MessageIcon::Warning);
  }
  // Guards the comparison above, which would also hold if both texts were empty.
  EXPECT_FALSE(xlate_qstring("ids_noword").isEmpty());
  // Both copies were filled before the launcher refused them, so the refusal comes last in the
  // sequence.
  EXPECT_EQ(fills.size(), 2u);
}

}  // namespace
}  // namespace kestrix
