#pragma once
// The picture box of the open dialog: reads a file the way the viewer opens it and
// draws it fitted into the box, or a blue cross when there is nothing to show.
#include <QFrame>
#include <QRect>
#include <QString>

#include "imaging/dib.h"
#include "imaging/edition.h"

class CBitmapPreview : public QFrame {
  Q_OBJECT
 public:
  explicit CBitmapPreview(kestrix::Edition edition, QWidget* parent = nullptr);

  // Drops the previous picture and reads `path`; true (and a repaint) when a picture of
  // positive width and height was read.
  bool Load(const QString& path);
  void Clear();

  bool HasImage() const { return !image_.empty(); }
  int ImageWidth() const { return int(image_.empty() ? 0 : image_.width()); }
  int ImageHeight() const { return int(image_.empty() ? 0 : image_.height()); }
  const kestrix::Dib& Image() const { return image_; }

  // Where a picture of imageWidth x imageHeight goes in a box of clientWidth x
  // clientHeight: inside the one-pixel border, aspect kept, centred across.
  static QRect FitRect(int clientWidth, int clientHeight, int imageWidth, int imageHeight);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  kestrix::Edition edition_;
  // Rastio's blocks are malloc blocks too, so one owner frees either kind.
  kestrix::Dib image_;
};

// The picture of a packed bitmap (1, 4, 8, 24 or 32 bits) as a top-down QImage; a
// null image for other forms.
class QImage;
QImage DibToQImage(const kestrix::Dib& dib);
