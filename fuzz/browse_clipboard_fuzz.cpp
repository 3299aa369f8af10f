// The folder browser's clipboard readers on arbitrary bytes: the first four bytes are
// the private effect value, the rest the desktop's copied-files payload and, as well,
// a URI list. Whatever is read must be absolute local paths without NUL, and the
// files read must come back the same through the browser's own writer.
#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "browse_file_ops.h"

using namespace kestrix;

namespace {

void CheckPaths(const QStringList& files) {
  for (const QString& f : files)
    if (!f.startsWith(QLatin1Char('/')) || f.contains(QChar(0))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QByteArray effect = bytes.left(4), rest = bytes.mid(4);

  const std::optional<uint32_t> value = ReadPreferredDropEffect(effect);
  if (value.has_value() != (effect.size() == 4)) std::abort();

  const std::optional<CopiedFiles> copied = ReadGnomeCopiedFiles(rest);
  if (copied) {
    CheckPaths(copied->files);
    const std::unique_ptr<QMimeData> again(MakeFileClipboardData(copied->files, copied->cut));
    const std::optional<CopiedFiles> back = ReadGnomeCopiedFiles(again->data(QLatin1String(kGnomeCopiedFilesMime)));
    if (!back || back->cut != copied->cut || back->files != copied->files) std::abort();
  }

  QMimeData mime;
  mime.setData(QLatin1String(kPreferredDropEffectMime), effect);
  mime.setData(QLatin1String(kGnomeCopiedFilesMime), rest);
  mime.setData(QLatin1String(kUriListMime), rest);
  if (const std::optional<ClipboardFiles> clip = ReadClipboardFiles(&mime)) {
    CheckPaths(clip->files);
    if (clip->files.isEmpty()) std::abort();
    if (value && (clip->effect != *value || clip->linkable != ((*value & kEffectLinkBit) != 0))) std::abort();
  }
  return 0;
}
