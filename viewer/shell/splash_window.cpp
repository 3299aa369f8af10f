/*
 * Shows a packed bitmap as a frameless window in the centre of the primary screen. Create converts
 * the picture, records the window in current_ and paints it; StartCloseTimer later begins the
 * countdown to its closing. The window deletes itself when closed, and its destructor clears
 * current_, so a pointer from Create must not be used after that.
 */
#include "splash_window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cstring>

#include "win/clock.h"

namespace kestrix {
namespace {

constexpr size_t kInfoHeaderBytes = 40;

// Copied rather than cast, since the bytes need not be aligned for a 32-bit read.
int32_t I32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);  // little-endian, as the file
  return int32_t(v);
}

}  // namespace

QImage SplashImage(const std::vector<uint8_t>& packed) {
  if (packed.size() < kInfoHeaderBytes) return {};
  const int32_t width = I32(packed.data() + 4);
  const int32_t height = I32(packed.data() + 8);
  const int bits = packed[14] | packed[15] << 8;
  QImage::Format format;
  // BMP stores blue first, hence BGR888 for 24 bits. Other depths give a null image, and so no
  // splash.
  switch (bits) {
    case 16: format = QImage::Format_RGB555; break;
    case 24: format = QImage::Format_BGR888; break;
    case 32: format = QImage::Format_RGB32; break;
    default: return {};
  }
  if (width <= 0 || height == 0 || height == INT32_MIN) return {};
  const int rows = height < 0 ? -height : height;
  const qsizetype stride = (qsizetype(width) * bits + 31) / 32 * 4;
  // The decoder made sure the rows fit; check again rather than trust the caller.
  if (stride * rows > qsizetype(packed.size() - kInfoHeaderBytes)) return {};
  // This image only borrows the bytes in packed. Both returns below make an image with its own
  // pixels, so the caller may free the vector.
  const QImage view(packed.data() + kInfoHeaderBytes, width, rows, stride, format);
  // Bottom-up rows (positive height) are the usual BMP order.
  return height > 0 ? view.mirrored(false, true) : view.copy();
}

CSplashWnd* CSplashWnd::Create(const std::vector<uint8_t>& packed) {
  // One splash at a time: a second call gives null while the first window exists.
  if (current_) return nullptr;
  QImage image = SplashImage(packed);
  if (image.isNull()) return nullptr;
  auto* splash = new CSplashWnd(std::move(image));
  current_ = splash;
  splash->show();
  // Paints at once, without waiting for the event loop to deliver a paint event.
  splash->repaint();
  return splash;
}

CSplashWnd::CSplashWnd(QImage image)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      image_(std::move(image)),
      created_ms_(win::SteadyMs()) {
  setObjectName(QStringLiteral("CSplashWnd"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(image_.size());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r(QPoint(0, 0), image_.size());
    r.moveCenter(screen->geometry().center());
    move(r.topLeft());
  }
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &CSplashWnd::OnCloseTimer);
}

CSplashWnd::~CSplashWnd() {
  if (current_ == this) current_ = nullptr;
}

void CSplashWnd::StartCloseTimer() {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  show();  // changing the flags hides the window
  // The time counts from this call, not from the window's creation; calling again restarts it.
  timer_.start(kSplashShowMs);
}

void CSplashWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

}  // namespace kestrix
