// What a drag out of the program's own windows carries and how it runs: a data
// object holding its formats by MIME type, which hands every reader a copy of its
// own, and a copy-only drag that shows the dragged picture under the pointer. The
// undo pane and the colour composite's channel list drag their pictures this way.
// User-interface thread only.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

#include "imaging/dib.h"

class QDrag;
class QWidget;

namespace kestrix {

class CIDataObject : public QMimeData {
  Q_OBJECT
 public:
  // Stores `bytes` under `mime`; a type already held takes the new bytes in its place.
  void SetFormat(const QString& mime, const QByteArray& bytes);
  // Takes over every format and the image of another record.
  void TakeFormats(const QMimeData& other);

  bool hasFormat(const QString& mime) const override;
  QStringList formats() const override;

 protected:
  // A deep copy of the stored bytes (or the image), so no reader shares the block.
  QVariant retrieveData(const QString& mime, QMetaType type) const override;

 private:
  std::vector<std::pair<QString, QByteArray>> formats_;
  QImage image_;
};

// A picture as it is dragged: "image/bmp" (the bitmap file the program's own drops
// and pastes read) and an image for other programs. Null for an empty picture; the
// caller owns it.
CIDataObject* PictureDragData(const Dib& picture);

// The largest side of the picture shown under the pointer, in pixels at 96 DPI.
inline constexpr int kDragPixmapBox = 96;
// The picture reduced to fit kDragPixmapBox (scaled), aspect kept; never enlarged.
QPixmap PictureDragPixmap(const Dib& picture);

// Runs a drag with the actions it allows (tests record it in place of the system's
// drag loop).
using DragRunner = std::function<void(QDrag& drag, Qt::DropActions allowed)>;
// Starts a drag of `data` (taken over) from `source`, allowing the copy action only,
// with `pixmap` under the pointer. `run` empty: the system's drag loop.
void RunCopyDrag(QWidget* source, QMimeData* data, const QPixmap& pixmap, const DragRunner& run = {});

}  // namespace kestrix
