#include "command_line_files.h"

#include <array>

#include "rastio/rastio.h"

namespace kestrix {
namespace {

constexpr std::array kStandardExtras = {".tft"};
constexpr std::array kAstronomyExtras = {".ser", ".fit", ".fits"};

template <size_t N>
bool EndsWithAny(const QString& argument, const std::array<const char*, N>& suffixes) {
  for (const char* s : suffixes)
    if (argument.endsWith(QLatin1String(s), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

bool PassesCommandLineFileTest(const QString& argument, Edition edition) {
  if (Rastio_GetExtFmt(argument.toUtf8().constData()) != 0) return true;
  return edition == Edition::kStandard ? EndsWithAny(argument, kStandardExtras)
                                       : EndsWithAny(argument, kAstronomyExtras);
}

QStringList CommandLineFiles(const QStringList& arguments, Edition edition) {
  QStringList files;
  for (qsizetype i = 1; i < arguments.size(); ++i)
    if (PassesCommandLineFileTest(arguments[i], edition)) files.append(arguments[i]);
  return files;
}

}  // namespace kestrix
