/*
 * Picks a reader from the edition and extension, cuts window titles out of paths, adopts library
 * picture blocks within a size budget and numbers untitled pictures.
 */
#include "view/open_path.h"

#include <QUrl>

namespace kestrix {

namespace {

constexpr qsizetype kMaxTitle = 260;

bool EndsWith(const QString& path, const char* extension) {
  return path.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

}  // namespace

PathReader ChooseReader(const QString& path, Edition edition, bool isUrl) {
  if (isUrl) return PathReader::kRastio;
  if (edition == Edition::kAstronomy) {
    if (EndsWith(path, ".ser")) return PathReader::kSer;
    if (EndsWith(path, ".fit") || EndsWith(path, ".fits")) return PathReader::kFits;
  } else if (EndsWith(path, ".tft")) {
    return PathReader::kTft;
  }
  return PathReader::kRastio;
}

QString TitleOfPath(const QString& path, bool isUrl) {
  QString text = path;
  if (isUrl) {
    text = QUrl::fromPercentEncoding(path.toUtf8());
    const qsizetype query = text.lastIndexOf(QLatin1Char('?'));
    if (query >= 0) text.truncate(query);
  }
  // The query is gone by now, so a slash inside it, as in "?x=/y", cannot be taken for the last
  // separator.
  QString name = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
  if (name.size() > kMaxTitle) {
    name.truncate(kMaxTitle);
    // Never leave half a surrogate pair at the end.
    if (name.back().isHighSurrogate()) name.chop(1);
  }
  return name;
}

Dib TakeLibraryPicture(void* block, uint64_t budget) {
  Dib picture = block ? Dib::adopt(block) : Dib{};
  // A picture of exactly the budget is kept.
  if (picture && picture.size() > budget) picture.reset();
  return picture;
}

QString NextAutoName(uint32_t* number) {
  static uint32_t counter = 0;
  ++counter;
  if (number) *number = counter;
  // Four is the least width, padded with zeros: 7 gives "0007", while 10000 keeps its five digits.
  return QStringLiteral("%1").arg(counter, 4, 10, QLatin1Char('0'));
}

}  // namespace kestrix
