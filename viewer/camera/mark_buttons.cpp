/*
 * Keeps a row of buttons in step with a set of mark flags. BindMarkButtons comes first, since both
 * the icon size and the row layout derive from the first button; LoadMarkIcons then builds the
 * shared icon. SetMark and ClearMarks go through ShowMark, which changes flag and image together.
 */
#include "mark_buttons.h"

#include <algorithm>

#include "screen_dpi.h"
#include "themed_icon.h"

namespace kestrix::camera {

std::array<QRect, kMarkButtonCount> MarkRowPlaces(int shown, int dialogWidth, const QRect& firstTemplate) {
  std::array<QRect, kMarkButtonCount> places{};
  shown = std::clamp(shown, 1, kMarkButtonCount);
  const int gap = firstTemplate.left();
  // Width 200, gap 10 and 3 buttons give (200 - 40) / 3 = 53, at x 10, 73 and 136. A page too
  // narrow gives 0, so LayoutMarkRow hides the buttons.
  const int width = std::max(0, (dialogWidth - (shown + 1) * gap) / shown);
  for (int k = 0; k < shown; ++k)
    places[size_t(k)] = QRect((k + 1) * gap + k * width, firstTemplate.top(), width, firstTemplate.height());
  return places;
}

void ImplMarkButton::BindMarkButtons(QWidget& page) {
  for (int i = 0; i < kMarkButtonCount; ++i) {
    buttons_[size_t(i)] = page.findChild<QPushButton*>(QString::number(kMarkButtonIds[size_t(i)]));
  }
  // Recorded before any layout moves the button, so repeated layouts start from the same gap.
  if (buttons_[0] != nullptr) firstTemplate_ = buttons_[0]->geometry();
}

void ImplMarkButton::LoadMarkIcons() {
  CacheScreenDpi();
  const int height = buttons_[0] != nullptr ? buttons_[0]->contentsRect().height() - 4 : 12;
  const QSize size(MulDiv(8, ScreenDpiX, 96), std::max(1, height));
  // Starting from an empty icon drops the pixmaps of an earlier load.
  icon_ = QIcon();
  icon_.addPixmap(ThemedIcon(kMarkIcon).pixmap(size), QIcon::Normal);
  icon_.addPixmap(ThemedIcon(kMarkDisabledIcon).pixmap(size, QIcon::Disabled), QIcon::Disabled);
  for (int i = 0; i < kMarkButtonCount; ++i) {
    if (buttons_[size_t(i)] == nullptr) continue;
    buttons_[size_t(i)]->setIconSize(size);
    // Marks set before loading get their image here.
    if (marked_[size_t(i)]) buttons_[size_t(i)]->setIcon(icon_);
  }
}

void ImplMarkButton::LayoutMarkRow(int shown, int dialogWidth) {
  const std::array<QRect, kMarkButtonCount> places = MarkRowPlaces(shown, dialogWidth, firstTemplate_);
  for (int k = 0; k < kMarkButtonCount; ++k) {
    QPushButton* b = buttons_[size_t(k)];
    if (b == nullptr) continue;
    if (places[size_t(k)].isEmpty()) {
      b->hide();
      continue;
    }
    b->setGeometry(places[size_t(k)]);
    b->show();
  }
}

void ImplMarkButton::ShowMark(int index, bool on) {
  // The flag is kept even when the button is absent.
  marked_[size_t(index)] = on;
  if (QPushButton* b = buttons_[size_t(index)]) {
    b->setIcon(on ? icon_ : QIcon());
    b->update();
  }
}

unsigned ImplMarkButton::SetMark(int index, int limit) {
  if (index < 0 || index >= std::min(limit, kMarkButtonCount)) return 0;
  unsigned changed = 0;
  // Runs over all nine, so a mark at or past the limit is cleared too. Moving from 2 to 5 returns
  // 4 + 32 = 36.
  for (int k = 0; k < kMarkButtonCount; ++k) {
    const bool want = k == index;
    if (marked_[size_t(k)] == want) continue;
    ShowMark(k, want);
    changed |= 1u << k;
  }
  return changed;
}

void ImplMarkButton::ClearMarks() {
  for (int k = 0; k < kMarkButtonCount; ++k)
    if (marked_[size_t(k)]) ShowMark(k, false);
}

}  // namespace kestrix::camera
