/*
 * Turns a numbered SVG resource into a QIcon whose engine keeps the SVG bytes rather than finished
 * pixels. ThemedIcon reads and checks the drawing once; after that, paint and pixmap both go
 * through scaledPixmap, which takes the colour from the application palette at that moment.
 * Rendering happens on a QPixmapCache miss. Since the colour is part of the cache key, a palette
 * change leads to a new entry instead of a stale picture.
 */
#include "themed_icon.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

// The resource file lives in a static library: its initialiser must be referenced
// or the linker leaves it out.
static void InitShellIcons() { Q_INIT_RESOURCE(shell_icons); }

namespace kestrix {
namespace {

QString ResourcePath(int number) { return QStringLiteral(":/svg/%1.svg").arg(number); }

// The drawings are black lines (with translucent fills); only their coverage is kept
// and painted in the colour of the mode.
class ThemedSvgEngine : public QIconEngine {
 public:
  ThemedSvgEngine(int number, QByteArray svg) : number_(number), svg_(std::move(svg)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // The rect is in logical units: 24 by 24 on a device with ratio 2 asks for 48 by 48 pixels,
    // which are drawn back into the same rect.
    const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  // `size` is in device pixels already; `scale` is the ratio the pixmap keeps.
  QPixmap scaledPixmap(const QSize& device, QIcon::Mode mode, QIcon::State, qreal scale) override {
    if (device.isEmpty()) return {};
    const QColor colour = ColourOf(mode);
    // Number 101 at 24 by 24 in opaque black gives "kx-icon-101-24x24-ff000000". The ratio is left
    // out because the pixels depend on the device size alone.
    const QString key = QStringLiteral("kx-icon-%1-%2x%3-%4")
                            .arg(number_).arg(device.width()).arg(device.height()).arg(colour.rgba(), 0, 16);
    QPixmap cached;
    if (!QPixmapCache::find(key, &cached)) {
      cached = QPixmap::fromImage(Render(device, colour));
      QPixmapCache::insert(key, cached);
    }
    // Set after the insert, on this copy, so the cached entry is not tied to one ratio.
    cached.setDevicePixelRatio(scale);
    return cached;
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  QIconEngine* clone() const override { return new ThemedSvgEngine(number_, svg_); }
  QString key() const override { return QStringLiteral("kestrix-themed-svg"); }
  bool isNull() override { return false; }

 private:
  static QColor ColourOf(QIcon::Mode mode) {
    const QPalette palette = QApplication::palette();
    switch (mode) {
      case QIcon::Disabled: return palette.color(QPalette::Disabled, QPalette::WindowText);
      case QIcon::Selected: return palette.color(QPalette::Active, QPalette::HighlightedText);
      default: return palette.color(QPalette::Active, QPalette::WindowText);
    }
  }
  QImage Render(const QSize& size, const QColor& colour) const {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg_);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // SourceIn keeps the alpha already drawn and replaces the colour, so a half-covered edge pixel
    // stays half transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    return image;
  }

  int number_;
  QByteArray svg_;
};

QByteArray ReadDrawing(int number) {
  // Runs on the first call, before the file is opened: the resource path cannot be found until the
  // resources are registered.
  static const bool loaded = [] {
    InitShellIcons();
    return true;
  }();
  (void)loaded;
  QFile file(ResourcePath(number));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace

bool HasThemedIcon(int number) { return !ReadDrawing(number).isEmpty(); }

QIcon ThemedIcon(int number) {
  QByteArray svg = ReadDrawing(number);
  // The temporary renderer just tests that the bytes parse. HasThemedIcon skips this step and
  // looks only for a non-empty file.
  if (svg.isEmpty() || !QSvgRenderer(svg).isValid()) return {};
  return QIcon(new ThemedSvgEngine(number, std::move(svg)));
}

}  // namespace kestrix
