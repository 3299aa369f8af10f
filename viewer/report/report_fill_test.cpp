// The report's own fill over the shipped templates: the copy handed to the launcher is
// a package our reader and the independent ones read back filled; a template that is
// no package fails with the system's box and opens nothing.
#include "report/report_fill.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include "error_boxes.h"
#include "imaging/dib_fixtures.h"
#include "office/docx_oracle.h"
#include "office/xlsx_oracle.h"
#include "recording_message_sink.h"
#include "report/generate_report.h"
#include "report/report_folder.h"
#include "report/testing_report.h"

namespace kestrix {
namespace {

using testing::FileLauncher;
using testing::ReadFile;

struct ReportFillTest : ::testing::Test {
  testing::TemplateHome templates;
  QTemporaryDir instance;
  RecordingMessageSink messages;

  ReportServices Services() {
    ReportServices s;
    s.place = templates.place;
    s.shipped = QString::fromUtf8(KX_SHIPPED_TEMPLATES);
    s.makeTempFolder = [this]() -> std::optional<QString> { return instance.path(); };
    s.clock = [] { return QDateTime(QDate(2005, 3, 7), QTime(8, 9, 10)); };
    s.locale = QLocale::c();
    return s;  // no fill given: the program's own
  }
  void SetUp() override { ASSERT_EQ(InstallAllDefaultTemplates(QString::fromUtf8(KX_SHIPPED_TEMPLATES), templates.place), 3); }
  static std::vector<Dib> Pictures() {
    std::vector<Dib> pictures;
    pictures.push_back(fixtures::Rgb24Filled(40, 20, 0, 0, 255));
    pictures.push_back(fixtures::Rgb24Filled(10, 30, 255, 0, 0));
    return pictures;
  }
  // The copy the launcher received, checked by our package reader.
  QString Generate(const QString& name, const std::vector<Dib>& pictures) {
    FileLauncher launcher;
    const QString copy = GenerateReport(Services(), pictures, {}, name);
    EXPECT_FALSE(copy.isEmpty());
    EXPECT_EQ(launcher.urls, std::vector<QUrl>{QUrl::fromLocalFile(copy)});
    const office::Result<office::Package> package = office::Package::FromFile(copy);
    EXPECT_TRUE(package.ok()) << package.error.message.toStdString();
    const office::Error check = package.value.Check();
    EXPECT_TRUE(check.ok()) << check.message.toStdString();
    return copy;
  }
};

TEST_F(ReportFillTest, TheDocumentCopyIsFilledAndTheTemplateKept) {
  const QByteArray before = ReadFile(templates.Path(QStringLiteral("Kestrix.docx")));
  const QString copy = Generate(QStringLiteral("Kestrix.docx"), Pictures());
  const office::testing::OracleDocument read = office::testing::ReadWithPythonDocx(copy);
  ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
  const QJsonArray paragraphs = read.json[QStringLiteral("paragraphs")].toArray();
  ASSERT_FALSE(paragraphs.isEmpty());
  EXPECT_EQ(paragraphs[0].toString(), QStringLiteral("Report of 2005-03-07 08:09:10"));
  // The two pictures took the images their numbers ask for, fitted into their boxes.
  const QJsonArray inlines = read.json[QStringLiteral("inline")].toArray();
  ASSERT_EQ(inlines.size(), 1);
  EXPECT_EQ(inlines[0][QStringLiteral("image")][QStringLiteral("width")].toInt(), 40);
  const QJsonArray anchors = read.json[QStringLiteral("anchors")].toArray();
  ASSERT_EQ(anchors.size(), 1);
  EXPECT_EQ(anchors[0][QStringLiteral("image")][QStringLiteral("height")].toInt(), 30);
  EXPECT_EQ(ReadFile(templates.Path(QStringLiteral("Kestrix.docx"))), before);
}

TEST_F(ReportFillTest, TheWorkbookCopyIsFilledAndTheTemplateKept) {
  const QByteArray before = ReadFile(templates.Path(QStringLiteral("Kestrix.xlsx")));
  const QString copy = Generate(QStringLiteral("Kestrix.xlsx"), Pictures());
  const office::testing::OracleWorkbook read = office::testing::ReadWithOpenpyxl(copy);
  ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
  ASSERT_FALSE(read.sheets.isEmpty());
  const QString a1 = read.sheets[0] + QStringLiteral("!A1");
  ASSERT_TRUE(read.cells.count(a1));
  EXPECT_EQ(read.cells.at(a1).value.toString(), QStringLiteral("Report of 2005-03-07 08:09:10"));
  ASSERT_EQ(read.images.size(), 2u);
  EXPECT_EQ(read.images[0].width, 40);
  EXPECT_EQ(read.images[1].height, 30);
  EXPECT_EQ(ReadFile(templates.Path(QStringLiteral("Kestrix.xlsx"))), before);
}

// A file of the right name that is no package: the system's box, the copy unfilled,
// nothing opened, the template untouched.
TEST_F(ReportFillTest, ATemplateThatIsNoPackageFailsWithTheSystemBox) {
  for (const char* name : {"Broken.docx", "Broken.xlsx"}) {
    SCOPED_TRACE(name);
    templates.Add(QString::fromLatin1(name), "PK\x03\x04 not a zip");
    messages.shown.clear();
    FileLauncher launcher;
    EXPECT_TRUE(GenerateReport(Services(), Pictures(), {}, QString::fromLatin1(name)).isEmpty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, SystemErrorBoxText(kInvalidTemplateCode));
    EXPECT_TRUE(launcher.urls.empty());
    EXPECT_EQ(ReadFile(templates.Path(QString::fromLatin1(name))), "PK\x03\x04 not a zip");
  }
  const office::Error error = FillWordReport(templates.Path(QStringLiteral("Broken.docx")), {});
  EXPECT_FALSE(error.ok());
  EXPECT_FALSE(error.message.isEmpty());
}

}  // namespace
}  // namespace kestrix
