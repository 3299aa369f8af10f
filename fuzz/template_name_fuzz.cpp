// Template names on arbitrary text: a shipped file's name (the "@" decoder) and the
// stored "Report" setting. Never a crash; a decoded name is one file of the folder
// (no separator, no NUL, not "." or "..") that, with its extension, encodes back to
// a name decoding to itself; the setting always gives a file name of the folder with a template's
// extension.
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "report/report_names.h"

namespace {

bool IsOneFileName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
         name != QLatin1String(".") && name != QLatin1String("..");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  // The listing of a folder never gives a separator or a NUL.
  if (IsOneFileName(text)) {
    if (const std::optional<QString> installed = kestrix::InstalledTemplateName(text)) {
      if (!IsOneFileName(*installed)) std::abort();
      // Shipped names carry an extension, which the encoding keeps as it is.
      if (installed->lastIndexOf(QLatin1Char('.')) > 0 &&
          kestrix::InstalledTemplateName(kestrix::EncodedTemplateName(*installed)) != installed)
        std::abort();
    }
  }
  const QString file = kestrix::TemplateSettingFileName(text, QStringLiteral("Kestrix"));
  if (file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) || file == QLatin1String(".") ||
      file == QLatin1String("..") || file.isEmpty())
    std::abort();
  if (!file.endsWith(QLatin1String(".docx"), Qt::CaseInsensitive) &&
      !file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
    std::abort();
  return 0;
}
