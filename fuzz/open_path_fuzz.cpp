// Path and URL texts through the reader choice and the window-title rule: no crash,
// a title of at most 260 UTF-16 units (a file's: its last segment), and a reader of
// its own only for the documented extensions.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "command_line_files.h"
#include "view/open_path.h"

using kestrix::Edition;
using kestrix::PathReader;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool EndsWith(const QString& text, const char* tail) {
  return text.endsWith(QLatin1String(tail), Qt::CaseInsensitive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Edition edition = (data[0] & 1) ? Edition::kAstronomy : Edition::kStandard;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const bool url = kestrix::IsUrl(text);

  const PathReader reader = kestrix::ChooseReader(text, edition, url);
  switch (reader) {
    case PathReader::kSer: Require(!url && edition == Edition::kAstronomy && EndsWith(text, ".ser")); break;
    case PathReader::kFits:
      Require(!url && edition == Edition::kAstronomy && (EndsWith(text, ".fit") || EndsWith(text, ".fits")));
      break;
    case PathReader::kTft: Require(!url && edition == Edition::kStandard && EndsWith(text, ".tft")); break;
    case PathReader::kRastio: break;
  }

  const QString title = kestrix::TitleOfPath(text, url);
  Require(title.size() <= 260);
  Require(!title.contains(QLatin1Char('/')));
  // A file's title is its last segment, cut to length.
  if (!url) Require(text.mid(text.lastIndexOf(QLatin1Char('/')) + 1).startsWith(title));
  return 0;
}
