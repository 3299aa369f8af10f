/*
 * Packs a picture as Qt drag data and runs a copy-only drag with it. PictureDragData copies the
 * clipboard forms of the picture into the data object through TakeFormats, and RunCopyDrag hands
 * that object to a QDrag, which then owns it. Byte formats and the image are stored apart, so the
 * lookups answer for the image type first.
 */
#include "browse/drag_data.h"

#include <QDrag>
#include <QWidget>

#include <memory>

#include "bitmap_preview.h"
#include "imaging/dib_mime.h"
#include "screen_dpi.h"

namespace kestrix {

namespace {

// The type Qt keeps an image under; the platform's drag offers it in the image types
// other programs ask for.
const QString& ImageMime() {
  static const QString type = QStringLiteral("application/x-qt-image");
  return type;
}

}  // namespace

void CIDataObject::SetFormat(const QString& mime, const QByteArray& bytes) {
  for (auto& [type, stored] : formats_) {
    if (type == mime) {
      stored = bytes;
      return;
    }
  }
  formats_.emplace_back(mime, bytes);
}

// The image type is left out of the byte list because the image is kept whole in image_; storing
// it in both places would list the type twice in formats().
void CIDataObject::TakeFormats(const QMimeData& other) {
  for (const QString& type : other.formats()) {
    if (type == ImageMime()) continue;
    SetFormat(type, other.data(type));
  }
  if (other.hasImage()) image_ = qvariant_cast<QImage>(other.imageData());
}

bool CIDataObject::hasFormat(const QString& mime) const {
  if (mime == ImageMime()) return !image_.isNull();
  for (const auto& [type, stored] : formats_)
    if (type == mime) return true;
  return false;
}

QStringList CIDataObject::formats() const {
  QStringList out;
  for (const auto& [type, stored] : formats_) out << type;
  if (!image_.isNull()) out << ImageMime();
  return out;
}

QVariant CIDataObject::retrieveData(const QString& mime, QMetaType) const {
  // Returning the stored objects would only raise their reference counts, as Qt shares their data
  // implicitly.
  if (mime == ImageMime()) return image_.isNull() ? QVariant() : QVariant(image_.copy());
  for (const auto& [type, stored] : formats_)
    if (type == mime) return QByteArray(stored.constData(), stored.size());
  return {};
}

CIDataObject* PictureDragData(const Dib& picture) {
  if (picture.empty()) return nullptr;
  // The one writer of the picture's clipboard forms.
  const std::unique_ptr<QMimeData> forms(DibToClipboardMime(picture));
  auto* data = new CIDataObject;
  data->TakeFormats(*forms);
  return data;
}

QPixmap PictureDragPixmap(const Dib& picture) {
  const QImage image = DibToQImage(picture);
  if (image.isNull()) return {};
  const int box = ScaleX(kDragPixmapBox);
  // At 96 DPI the box is 96, so a 400 x 200 picture becomes 96 x 48 while a 30 x 20 one passes
  // through here.
  if (image.width() <= box && image.height() <= box) return QPixmap::fromImage(image);
  return QPixmap::fromImage(image.scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void RunCopyDrag(QWidget* source, QMimeData* data, const QPixmap& pixmap, const DragRunner& run) {
  if (!data) return;
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  if (!pixmap.isNull()) {
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
  }
  if (run)
    run(*drag, Qt::CopyAction);
  else
    drag->exec(Qt::CopyAction, Qt::CopyAction);
  drag->deleteLater();
}

}  // namespace kestrix
