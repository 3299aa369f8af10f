#include "report/report_names.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

TEST(TemplateNames, CompletionTakesTheKindsExtensionOnce) {
  const struct {
    const char* name;
    bool workbook;
    const char* completed;
  } cases[] = {
      {"Summary", false, "Summary.docx"}, {"Summary.", false, "Summary.docx"}, {"Summary.docx", false, "Summary.docx"},
      {"Summary.DOCX", false, "Summary.DOCX"}, {"Counts", true, "Counts.xlsx"}, {"Counts.", true, "Counts.xlsx"},
      {"Counts.xlsx", true, "Counts.xlsx"}, {"Counts.docx", true, "Counts.docx.xlsx"}, {"a.b", false, "a.b.docx"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompleteTemplateName(QString::fromUtf8(c.name), c.workbook), QString::fromUtf8(c.completed)) << c.name;
  EXPECT_TRUE(IsWorkbookTemplate(QStringLiteral("/t/Counts.XLSX")));
  EXPECT_FALSE(IsWorkbookTemplate(QStringLiteral("/t/Counts.xlsx.docx")));
  EXPECT_FALSE(IsWorkbookTemplate(QStringLiteral("/t/xlsx")));
}

// The setting names a file of the folder: a path in it is cut to its file name, so a
// report never reads a template outside the folder.
TEST(TemplateNames, TheSettingIsReadAsAFileOfTheFolder) {
  const struct {
    const char* setting;
    const char* file;
  } cases[] = {
      {"", "Kestrix.docx"},           {"Kestrix", "Kestrix.docx"},      {"Weekly.", "Weekly.docx"},
      {"Weekly.docx", "Weekly.docx"}, {"Counts.xlsx", "Counts.xlsx"},   {"Counts.XLSX", "Counts.XLSX"},
      {"../x.docx", "x.docx"},        {"/etc/passwd", "passwd.docx"},   {"..\\..\\y.xlsx", "y.xlsx"},
      {"sub/", "Kestrix.docx"},       {"a/b/../Weekly", "Weekly.docx"}, {"..", "..docx"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TemplateSettingFileName(QString::fromUtf8(c.setting), QStringLiteral("Kestrix")),
              QString::fromUtf8(c.file))
        << c.setting;
}

TEST(TemplateNames, AtNamesDecodeFromLittleEndianHexadecimal) {
  EXPECT_EQ(InstalledTemplateName(QStringLiteral("Plain.docx")), QStringLiteral("Plain.docx"));
  // "Mä" in either case of digits, the extension from the last full stop.
  EXPECT_EQ(InstalledTemplateName(QStringLiteral("@4d00e400.docx")), QString::fromUtf8("Mä.docx"));
  EXPECT_EQ(InstalledTemplateName(QStringLiteral("@4D00E400.x.xlsx")), std::nullopt) << "a full stop is no digit";
  EXPECT_EQ(InstalledTemplateName(QStringLiteral("@4100.tar.docx")), std::nullopt);
  const char* refused[] = {
      "@4100",           // no full stop
      "@.docx",          // nothing to decode
      "@41.docx",        // half a code unit
      "@410.docx",       // odd digit
      "@4g00.docx",      // not hexadecimal
      "@2e002e002f004100.docx",  // "../A": would leave the folder
      "@41000000.docx",  // a NUL inside
      "@2e00.",          // "..": the folder above
  };
  for (const char* name : refused) EXPECT_EQ(InstalledTemplateName(QString::fromLatin1(name)), std::nullopt) << name;
}

TEST(TemplateNames, EncodedNamesDecodeToThemselves) {
  for (const QString& name : {QString::fromUtf8("Maß & Zahl.docx"), QStringLiteral("x.xlsx"),
                             QString::fromUtf8("測定 (2).docx"), QString::fromUtf8("a\U0001F600.docx")}) {
    const QString encoded = EncodedTemplateName(name);
    EXPECT_TRUE(encoded.startsWith(QLatin1Char('@'))) << encoded.toStdString();
    EXPECT_EQ(InstalledTemplateName(encoded), name) << encoded.toStdString();
  }
}

}  // namespace
}  // namespace kestrix
