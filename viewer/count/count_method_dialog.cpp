/*
 * Runs the life of a modeless class-definition dialog: builds the shared widgets, sets up on the
 * first show, renders the class as a preview, then closes and reports at most once to the owner.
 * Derived classes fill in the hooks for setup, changes and presets. Closing through done queues
 * the report and the deletion, while destruction goes through Finish; windowGone_ and reported_
 * keep either path from repeating a step the other has taken. Small helpers tie number edits to
 * their arrow pairs.
 */
#include "count_method_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <charconv>
#include <string>

#include "count_auto_dialog.h"
#include "count_option_dialog.h"
#include "screen_dpi.h"
#include "up_down_control.h"
#include "view/scope_view.h"
#include "view/segmentation_display.h"

namespace kestrix {

int ChannelMaximum(int bitCount) { return ChannelScale(bitCount) * 256 - 1; }

int DigitsOf(int value) { return int(QString::number(value).size()); }

// The digit check comes first because from_chars on a signed type would accept a leading minus.
// Overflow surfaces as its error code: "2147483647" parses, "2147483648" gives nothing.
std::optional<int32_t> ParseUnsignedText(const QString& text) {
  const std::string digits = text.trimmed().toStdString();
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

void NumberField::SetMaximum(int maximum) {
  spin->SetRange(0, maximum);
  // Limits the length, not the value: with a maximum of 255 three digits fit, so 999 can still be
  // typed.
  edit->setMaxLength(DigitsOf(maximum));
}

NumberField MakeNumberField(QWidget* parent, int editId, int spinId, QLineEdit* edit) {
  NumberField f;
  f.edit = edit ? edit : new QLineEdit(parent);
  f.edit->setObjectName(QString::number(editId));
  // Only digits can be typed, as into a number edit; pasted text is checked on use.
  f.edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), f.edit));
  f.spin = new camera::CUpDownCtrl(parent);
  f.spin->setObjectName(QString::number(spinId));
  // The arrow pair sits beside its edit at the edit's height, as a buddy does.
  f.spin->setFixedSize(ScaleX(16), f.edit->sizeHint().height());
  camera::CUpDownCtrl* spin = f.spin;
  QLineEdit* e = f.edit;
  QObject::connect(e, &QLineEdit::textChanged, spin, [spin](const QString& text) {
    if (const std::optional<int32_t> v = ParseUnsignedText(text)) spin->SetPos(*v);
  });
  // The two connections feed each other, but setText emits textChanged only when the text differs,
  // so the exchange stops once edit and arrows agree.
  QObject::connect(spin, &camera::CUpDownCtrl::positionChanged, e,
                   [e](int64_t position) { e->setText(QString::number(position)); });
  return f;
}

CCountMethodDlg::CCountMethodDlg(CCountAutoDlg* owner, int32_t classIndex_, const QString& category_,
                                 uint32_t classColor_, const CountOptions& options_)
    : QDialog(owner),
      classIndex(classIndex_),
      category(category_),
      classColor(classColor_),
      options(options_),
      owner_(owner) {
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("1057"));
  connect(edit_, &QLineEdit::textChanged, this, [this] {
    if (initialised_) OnCategoryChanged();
  });
  auto button = [this](const char* id, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(id));
    b->setAutoDefault(false);
    return b;
  };
  ok_ = button("1", "OK");
  ok_->setDefault(true);
  QPushButton* cancel = button("2", "Cancel");
  optionsButton_ = button("1103", "Options...");
  connect(optionsButton_, &QPushButton::clicked, this, &CCountMethodDlg::OnOptions);
  presetButton_ = new CCountPresetMenuButton(this);
  presetButton_->setObjectName(QStringLiteral("1542"));
  presetButton_->setText(QStringLiteral("Preset"));
  presetButton_->setAutoDefault(false);
  connect(presetButton_, &CCountPresetMenuButton::commandChosen, this, &CCountMethodDlg::OnPresetMenu);
  connect(ok_, &QPushButton::clicked, this, &CCountMethodDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CCountMethodDlg::reject);
}

void CCountMethodDlg::showEvent(QShowEvent* event) {
  if (!initialised_) {
    OnInitDialog();
    // Set only after OnInitDialog, so text it puts straight into the edit does not reach
    // OnCategoryChanged through the textChanged handler.
    initialised_ = true;
  }
  QDialog::showEvent(event);
}

CScopeView* CCountMethodDlg::View() const { return owner_ ? owner_->View() : nullptr; }

int CCountMethodDlg::Bits() const {
  const CScopeView* view = View();
  return view && view->HasImage() ? int(view->Picture().bitCount()) : 24;
}

ProfileStore* CCountMethodDlg::Profile() const { return TheCountAutoServices().profile; }

void CCountMethodDlg::SetCategoryText(const QString& text) {
  {
    // Blocked so that a real change is not reported twice, by textChanged and by the call below.
    const QSignalBlocker quiet(edit_);
    edit_->setText(text);
  }
  // Setting the text counts as a change even when it stays the same.
  OnCategoryChanged();
}

void CCountMethodDlg::RenderClass(const SegmParam& param) {
  CScopeView* view = View();
  if (!view || !view->HasImage()) return;
  // A temporary class carrying just the colour and options, from which BuildSegmLimits makes the
  // limits for this bit count.
  CountClass c;
  c.color = classColor;
  c.extra = options;
  SegmentationRenderOptions render;
  render.enable = param.enable;
  render.mode = param.method;
  const ColorRange& r = param.range;
  render.ranges = {r.rmin, r.rmax, r.gmin, r.gmax, r.bmin, r.bmax};
  for (const ColorCube& cube : param.cubes) {
    const ColorRange& b = cube.range;
    render.cubes.push_back({b.rmin, b.rmax, b.gmin, b.gmax, b.bmin, b.bmax, cube.invert});
  }
  RenderSegmentation(*view, render, BuildSegmLimits(c, Bits()));
}

PopupCleanupView* CCountMethodDlg::UpdatesFlag() const { return owner_ ? owner_->UpdatesFlag() : nullptr; }

void CCountMethodDlg::OnOptions() {
  if (!owner_) return;
  if (RunCountOptionDlg(owner_, UpdatesFlag(), Profile(), classColor, options)) OnOptionsTaken();
}

void CCountMethodDlg::OnPresetMenu(int command) {
  if (command == kCmdPresetSave) return SaveAsPreset();
  if (command == kCmdPresetManage) return ManagePresets();
  if (const std::optional<size_t> i = PresetOfCommand(command)) LoadPreset(*i);
}

bool CCountMethodDlg::BeginPresetSave(size_t presetCount) {
  // Checked before category is touched, so a refused save leaves the dialog's fields as they were.
  if (presetCount >= size_t(kMaxCountPresets)) return false;
  category = edit_->text().trimmed();
  return true;
}

void CCountMethodDlg::AcceptCategory() {
  category = edit_->text().trimmed();
  accepted = true;
  done(QDialog::Accepted);
}

void CCountMethodDlg::done(int result) {
  QDialog::done(result);
  if (!windowGone_) {
    windowGone_ = true;
    OnDestroyWindow();
  }
  if (reported_) return;
  // The owner reads the result once this window has gone.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // With the dialog as context this call is dropped if the dialog is destroyed first; the
        // report then comes from Finish. Closing twice before the event loop runs queues two
        // calls, and reported_ makes the second report nothing.
        WindowGone();
        deleteLater();
      },
      Qt::QueuedConnection);
}

// Has to run in the derived destructor: OnDestroyWindow and ReportClosed are virtual, and once the
// base destructor runs the derived overrides can no longer be reached. After a completed close
// both flags are set and nothing happens.
void CCountMethodDlg::Finish() {
  if (!windowGone_) {
    windowGone_ = true;
    OnDestroyWindow();
  }
  WindowGone();
}

void CCountMethodDlg::WindowGone() {
  if (reported_) return;
  // Set before the owner is told, so a call that leads back here from ReportClosed returns at
  // once.
  reported_ = true;
  if (owner_) ReportClosed(*owner_);
}

}  // namespace kestrix
