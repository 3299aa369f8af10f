/*
 * Gives dialogs and their child controls the colours of the current UI style. Each dialog enters
 * itself in a list when it is made and leaves it when destroyed, so a style change can reach the
 * open ones through ReThemeOpenDialogs. That calls ApplyTheme, which colours the dialog first and
 * then hands its children one by one to ThemeChildControl. Push buttons get a palette there, while
 * other controls are only marked and painted later by the style.
 */
#include "visual_manager_dialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>
#include <vector>

#include "control_metrics.h"
#include "mnemonic_text.h"
#include "screen_dpi.h"
#include "themed_proxy_style.h"
#include "visual_style.h"

namespace {

// The open dialogs, in the order they were made; user-interface thread only.
std::vector<CVisualManagerDialog*>& OpenDialogs() {
  // Built at the first call, so it exists before the first dialog registers.
  static std::vector<CVisualManagerDialog*> dialogs;
  return dialogs;
}

}  // namespace

CVisualManagerDialog::CVisualManagerDialog(QWidget* parent) : QDialog(parent) {
  OpenDialogs().push_back(this);
  setAutoFillBackground(true);
}

CVisualManagerDialog::~CVisualManagerDialog() {
  // Without this the next style change would call ApplyTheme on a destroyed dialog.
  auto& open = OpenDialogs();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void CVisualManagerDialog::ThemeChildControl(QWidget* child, bool repaintTrackbars) {
  if (!child) return;
  if (auto* slider = qobject_cast<QSlider*>(child)) {
    if (repaintTrackbars) {
      // Toggled twice so that it repaints in the new colours.
      const bool enabled = slider->isEnabled();
      slider->setEnabled(!enabled);
      slider->setEnabled(enabled);
    }
    return;
  }
  if (auto* push = qobject_cast<QPushButton*>(child)) {
    // Starting from the parent's palette keeps the remaining roles in step with the dialog, whose
    // palette ApplyTheme has already set.
    QPalette palette = push->parentWidget() ? push->parentWidget()->palette() : QApplication::palette();
    if (IsSchemeStyle()) {
      palette.setColor(QPalette::Button, ToQColor(GetThemeBackColor()));
      palette.setColor(QPalette::ButtonText, ToQColor(GetThemeTextColor()));
      push->setPalette(palette);
    } else {
      // A default palette sets no role of its own, so colours left by a scheme style go and the
      // button inherits again.
      push->setPalette(QPalette());
    }
    push->update();
    return;
  }
  if (auto* check = qobject_cast<QCheckBox*>(child)) {
    if (!check->isTristate()) MarkThemed(child);  // a tristate box keeps the system look
    return;
  }
  if (qobject_cast<QRadioButton*>(child) || qobject_cast<QGroupBox*>(child) ||
      qobject_cast<QAbstractSpinBox*>(child) || qobject_cast<QHeaderView*>(child)) {
    MarkThemed(child);
  }
}

void CVisualManagerDialog::ApplyTheme(bool repaintTrackbars) {
  QPalette own = palette();
  own.setColor(QPalette::Window, ToQColor(GetThemeBackColor()));
  own.setColor(QPalette::WindowText, ToQColor(GetThemeTextColor()));
  setPalette(own);
  // The search is recursive, so controls nested in group boxes are reached too.
  for (QWidget* child : findChildren<QWidget*>()) ThemeChildControl(child, repaintTrackbars);
  update();
}

void CVisualManagerDialog::ReThemeOpenDialogs() {
  // No dialog may be made or destroyed during this loop, as either would change the vector being
  // walked.
  for (CVisualManagerDialog* dialog : OpenDialogs()) dialog->ApplyTheme(true);
}

CVisualManagerComboBox::CVisualManagerComboBox(QWidget* parent) : QComboBox(parent) { MarkThemed(this); }

int CVisualManagerComboBox::SelectByItemData(QComboBox& combo, int value) {
  for (int i = 0; i < combo.count(); ++i) {
    const QVariant data = combo.itemData(i);
    // An entry without data would convert to 0 and wrongly match a search for 0, hence the
    // validity check.
    if (data.isValid() && data.toInt() == value) {
      combo.setCurrentIndex(i);
      return value;
    }
  }
  combo.setCurrentIndex(combo.count() > 0 ? 0 : -1);
  return 0;
}

void FitButtonToText(QAbstractButton* button) {
  if (!button) return;
  // The text is cut to 259 characters before the mnemonic marks go, so "&Show" is measured as
  // "Show".
  const QString caption = TextWithoutMnemonics(button->text().left(259));
  const int width = button->fontMetrics().horizontalAdvance(caption) + GetCheckBoxGlyphSize(button).width() + ScaleX(4);
  button->resize(width, button->height());
}
