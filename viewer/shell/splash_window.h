// The splash window: the splash picture unscaled, centred on the screen, without
// frame or focus. It closes on its 2-second timer once the main frame shows, at the
// end of start-up when it has shown for 2 seconds already, or at the first key or
// mouse press in the program (app_input_filter.h). One at a time; it deletes itself
// when closed.
#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace kestrix {

// How long the splash shows at least once the main frame is up.
inline constexpr int kSplashShowMs = 2000;

// The image of a packed bitmap (40-byte header, then the pixels): 16 bits (5-5-5),
// 24 or 32 bits, bottom-up or top-down. Null for other forms.
QImage SplashImage(const std::vector<uint8_t>& packed);

// Whether a splash made at `created_ms` has shown long enough to close at `now_ms`.
inline bool SplashShownLongEnough(uint64_t created_ms, uint64_t now_ms) {
  return now_ms - created_ms >= uint64_t(kSplashShowMs);
}

class CSplashWnd : public QWidget {
  Q_OBJECT
 public:
  // Shows the splash for the picture; null when it gives no image or one exists.
  static CSplashWnd* Create(const std::vector<uint8_t>& packed);
  // The splash while it exists.
  static CSplashWnd* Current() { return current_; }
  ~CSplashWnd() override;

  uint64_t CreatedAtMs() const { return created_ms_; }
  // Once the main frame shows: the close timer starts and the splash stays on top.
  void StartCloseTimer();
  const QTimer& CloseTimer() const { return timer_; }
  // What the timer runs.
  void OnCloseTimer() { close(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit CSplashWnd(QImage image);

  static inline QPointer<CSplashWnd> current_;
  QImage image_;
  QTimer timer_;
  uint64_t created_ms_;
};

}  // namespace kestrix
