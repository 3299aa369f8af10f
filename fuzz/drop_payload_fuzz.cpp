// The drop target's payload readers on arbitrary bytes: the file list, the clipboard
// bitmap and the private live-view payload. None may crash; a file list gives only
// non-empty absolute paths, a bitmap only a 24-bit picture of positive size, and a
// private payload an id only from 12 bytes on.
#include <QByteArray>
#include <QMimeData>

#include <cstdint>
#include <cstdlib>

#include "drop_target.h"
#include "open_documents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const QByteArray payload(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  switch (data[0] % 3) {
    case 0:
      for (const QString& path : kestrix::ReadUriListPayload(payload))
        if (path.isEmpty() || !path.startsWith(QLatin1Char('/'))) std::abort();
      break;
    case 1: {
      QMimeData mime;
      mime.setData(QStringLiteral("image/bmp"), "BM" + QByteArray(12, '\0') + payload);
      const kestrix::Dib dib = kestrix::DibFromClipboardBlock(kestrix::ClipboardPackedDib(&mime));
      if (dib && (dib.bitCount() != 24 || dib.header().biWidth <= 0 || dib.header().biHeight <= 0)) std::abort();
      break;
    }
    default:
      if (kestrix::ReadPrivatePayload(payload).has_value() != (payload.size() >= kestrix::kMinPrivatePayload))
        std::abort();
  }
  return 0;
}
