/*
 * Runs the template folder code against real files in temporary directories: listing, installing,
 * start-up seeding and the plain copy. Each test gets a fresh data home from the fixture, and the
 * expected paths are built by the fixture itself and not taken from ReportFolder, so a wrong
 * folder shows up.
 */
#include "report/report_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "report/report_names.h"

namespace kestrix {
namespace {

// The assertion ends only this helper; the calling test records the failure and goes on. The
// folder must exist already, since opening a file does not create it.
void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

// A file that cannot be opened reads as empty, so a comparison with expected bytes fails instead
// of stopping the test.
QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Names(const QStringList& paths) {
  QStringList names;
  for (const QString& p : paths) names << QFileInfo(p).fileName();
  // Sorted, because the listing follows the folder's own order, which a test cannot rely on.
  names.sort();
  return names;
}

struct ReportFolderTest : ::testing::Test {
  QTemporaryDir home;
  // Initialised from `home`, so it must stay declared after it.
  UserFilePlace place{home.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix")};
  QString Folder() const { return home.path() + QStringLiteral("/Halvane/Kestrix"); }
};

TEST_F(ReportFolderTest, ListsThePlainFilesOfEachKindDocumentsFirst) {
  // This first listing also creates the folder that the writes below need.
  EXPECT_TRUE(ListAllTemplatePaths(place).isEmpty());
  EXPECT_TRUE(QFileInfo(Folder()).isDir()) << "the folder is made when missing";
  Write(Folder() + QStringLiteral("/b.xlsx"), "x");
  Write(Folder() + QStringLiteral("/a.docx"), "d");
  // From here on come the entries to be left out: a hidden file, another extension, a folder and a
  // link, the last two with a matching name.
  Write(Folder() + QStringLiteral("/.hidden.docx"), "h");
  Write(Folder() + QStringLiteral("/notes.txt"), "t");
  QDir(Folder()).mkdir(QStringLiteral("folder.docx"));
  ASSERT_TRUE(QFile::link(Folder() + QStringLiteral("/a.docx"), Folder() + QStringLiteral("/link.docx")));
  EXPECT_EQ(ListAllTemplatePaths(place),
            (QStringList{Folder() + QStringLiteral("/a.docx"), Folder() + QStringLiteral("/b.xlsx")}));
  EXPECT_TRUE(ListAllTemplatePaths({QString(), place.company, place.product}).isEmpty()) << "no data home";
}

// The generated shipped templates: the product's document and workbook and the "@"
// one under its decoded name; existing files of those names are replaced.
TEST_F(ReportFolderTest, InstallsTheShippedTemplatesUnderTheirDecodedNames) {
  QDir().mkpath(Folder());
  Write(Folder() + QStringLiteral("/Kestrix.docx"), "an old copy");
  EXPECT_EQ(InstallDefaultTemplates(QString::fromUtf8(KX_SHIPPED_TEMPLATES), place, QString::fromLatin1(kDocumentPattern)), 2);
  EXPECT_EQ(Names(ListAllTemplatePaths(place)), (QStringList{QStringLiteral("Kestrix.docx"), QString::fromUtf8("Maß & Zahl.docx")}));
  EXPECT_EQ(Read(Folder() + QStringLiteral("/Kestrix.docx")),
            Read(QString::fromUtf8(KX_SHIPPED_TEMPLATES) + QStringLiteral("/Kestrix.docx")));
  EXPECT_EQ(InstallDefaultTemplates(QString::fromUtf8(KX_SHIPPED_TEMPLATES), place, QString::fromLatin1(kWorkbookPattern)), 1);
  EXPECT_EQ(Names(ListTemplatePaths(place, QStringLiteral("*.xlsx"))), QStringList{QStringLiteral("Kestrix.xlsx")});
}

TEST_F(ReportFolderTest, ShippedNamesThatDoNotDecodeAreSkipped) {
  QTemporaryDir shipped;
  // The digits are read as UTF-16 units, low byte first: 4100 is "A". The next name holds half a
  // unit, the one after decodes to "../B" and would land one folder up, and the last is hidden.
  Write(shipped.filePath(QStringLiteral("@4100.docx")), "A");
  Write(shipped.filePath(QStringLiteral("@41.docx")), "half");
  Write(shipped.filePath(QStringLiteral("@2e002e002f004200.docx")), "outside");
  Write(shipped.filePath(QStringLiteral(".@4300.docx")), "hidden");
  EXPECT_EQ(InstallAllDefaultTemplates(shipped.path(), place), 1);
  EXPECT_EQ(Names(ListAllTemplatePaths(place)), QStringList{QStringLiteral("A.docx")});
  EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Halvane/B.docx")));
}

// Start-up seeds an empty folder only, from the program's data folder.
TEST_F(ReportFolderTest, StartUpSeedsAnEmptyFolderOnly) {
  QTemporaryDir program;
  QDir(program.path()).mkpath(QStringLiteral("bin"));
  QDir(program.path()).mkpath(QStringLiteral("share/kestrix/mso"));
  for (const QString& name : QDir(QString::fromUtf8(KX_SHIPPED_TEMPLATES)).entryList(QDir::Files))
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(KX_SHIPPED_TEMPLATES) + QLatin1Char('/') + name,
                            program.filePath(QStringLiteral("share/kestrix/mso/")) + name));
  const QString bin = program.filePath(QStringLiteral("bin"));
  // A value inherited from the environment must not influence where the shipped files are looked
  // for.
  qunsetenv("KESTRIX_DATA_DIR");
  SeedReportTemplates(bin, place);
  EXPECT_EQ(ListAllTemplatePaths(place).size(), 3);
  QFile::remove(Folder() + QStringLiteral("/Kestrix.docx"));
  QFile::remove(Folder() + QString::fromUtf8("/Maß & Zahl.docx"));
  // Only the workbook is left; the second seeding must not bring the two documents back.
  SeedReportTemplates(bin, place);
  EXPECT_EQ(Names(ListAllTemplatePaths(place)), QStringList{QStringLiteral("Kestrix.xlsx")}) << "one is enough";
}

TEST_F(ReportFolderTest, ACopyReplacesTheTargetWholeOrNotAtAll) {
  QDir().mkpath(Folder());
  Write(Folder() + QStringLiteral("/a.docx"), "new bytes");
  Write(Folder() + QStringLiteral("/b.docx"), "old");
  EXPECT_TRUE(CopyTemplateFile(Folder() + QStringLiteral("/a.docx"), Folder() + QStringLiteral("/b.docx")));
  EXPECT_EQ(Read(Folder() + QStringLiteral("/b.docx")), "new bytes");
  // Cleared so that the value checked next comes from this call.
  errno = 0;
  EXPECT_FALSE(CopyTemplateFile(Folder() + QStringLiteral("/missing.docx"), Folder() + QStringLiteral("/c.docx")));
  EXPECT_NE(errno, 0);
  EXPECT_FALSE(QFileInfo::exists(Folder() + QStringLiteral("/c.docx")));
  // Here the source is fine and the target's folder is missing, so the failure comes from the
  // writing side.
  EXPECT_FALSE(CopyTemplateFile(Folder() + QStringLiteral("/a.docx"), Folder() + QStringLiteral("/no/such/d.docx")));
  EXPECT_NE(errno, 0);
}

}  // namespace
}  // namespace kestrix
