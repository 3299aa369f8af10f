/*
 * Shows a camera's automatic-exposure settings in a dialog and writes them back on OK. The
 * constructor links each edit with its spin control, then loads the values from the camera, with
 * the profile supplying the percentage when the camera has none in 1 to 99. Defaults() changes
 * only the controls. accept() checks all the entries it needs before its first write, so a refused
 * one leaves camera and profile as they were. The camera, and the profile if there is one, must
 * outlive the dialog.
 */
#include "ae_option_dialog.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <array>

#include "camera_calls.h"
#include "dialog_template.h"
#include "exposure_entry_dialogs.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "up_down_control.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

// The index is the policy number, for showing the policy as well as for reading it back, so the
// order matters.
constexpr std::array<int, 4> kPolicyRadios = {1197, 1207, 1206, 1029};  // policies 0 to 3
constexpr int kDefaultPercent = 10, kDefaultMaxMs = 350, kDefaultThreshold = 5;
constexpr int kMinMs = 10, kMaxMs = 5000, kMinGain = 100, kMinThreshold = 2, kMaxThreshold = 64;

QString Label(const char* key) { return xlate_qstring(key) + u':'; }

}  // namespace

CAeOptionDlg::CAeOptionDlg(CameraCalls& camera, bool full, uint16_t defAeGain, ProfileStore* profile, QWidget* parent)
    : QDialog(parent), camera_(camera), full_(full), defAeGain_(defAeGain != 0 ? defAeGain : 500), profile_(profile) {
  BuildModalDialog(*this, kTemplateAeOption);
  connect(Control<QAbstractButton>(*this, 1092), &QAbstractButton::clicked, this, &CAeOptionDlg::Defaults);
  const auto text = [this](int id, const QString& t) { Control<QAbstractButton>(*this, id)->setText(t); };
  Control<QGroupBox>(*this, 1145)->setTitle(xlate_qstring("ids_policy"));
  text(1197, xlate_qstring("ids_ae0"));
  text(1207, full ? QStringLiteral("%1 (%2)").arg(xlate_qstring("ids_ae1"), xlate_qstring("ids_default"))
                  : xlate_qstring("ids_ae1"));
  text(1206, xlate_qstring("ids_ae2"));
  text(1029, xlate_qstring("ids_ae3"));
  Control<QLabel>(*this, 1186)->setText(xlate_qstring("ids_aeotip"));
  Control<QGroupBox>(*this, 1336)->setTitle(xlate_qstring("ids_range"));
  Control<QLabel>(*this, 1055)->setText(Label("ids_aeexpmax"));
  Control<QLabel>(*this, 1327)->setText(Label("ids_aegainmax"));
  xlate_dialog(this, "IDD_AEOPTION");

  // The answer is not checked: if the call leaves the variable alone, policy 1 is shown.
  int32_t policy = 1;
  if (full) camera_.get_Option(kOptionAePolicy, &policy);
  else policy = 0;
  // A policy outside 0 to 3 is shown as 1, not as the nearest one: 7 clamps to 3, which differs
  // from 7, so 1 is taken.
  Control<QRadioButton>(*this, kPolicyRadios[size_t(std::clamp(policy, 0, 3) == policy ? policy : 1)])->setChecked(true);

  int32_t percent = 0;
  camera_.get_Option(kOptionAePeakPercent, &percent);
  // Only 1 to 99 means peak mode. Otherwise the edit still needs a usable number, which comes from
  // the profile, or is 10 without one.
  const bool peak = percent >= 1 && percent <= 99;
  Control<QRadioButton>(*this, peak ? 1221 : 1209)->setChecked(true);
  if (!peak) {
    const int stored = profile_ != nullptr ? profile_->GetProfileInt("Settings", "AePercent", kDefaultPercent)
                                           : kDefaultPercent;
    percent = std::clamp(stored, 1, 99);
  }
  // Ten times the default, capped because the camera call takes 16 bits: 400 gives 4000, 7000
  // gives 65535. accept() repeats this formula, and the two must agree or the range shown would
  // not be the one enforced.
  const int gainTop = std::min(int(defAeGain_) * 10, 0xFFFF);
  struct Field {
    int edit, spin, length, lo, hi;
  };
  for (const Field& f : {Field{1057, 1353, 2, 1, 99}, Field{1039, 1149, 5, kMinMs, kMaxMs},
                         Field{1041, 1167, 5, kMinGain, gainTop}, Field{1050, 1448, 2, kMinThreshold, kMaxThreshold}}) {
    QLineEdit* edit = Control<QLineEdit>(*this, f.edit);
    CUpDownCtrl* spin = Control<CUpDownCtrl>(*this, f.spin);
    edit->setMaxLength(f.length);
    spin->SetRange(f.lo, f.hi);
    // Edit and spin update each other. This ends by itself, because QLineEdit emits textChanged
    // only when the text really changes.
    connect(spin, &CUpDownCtrl::positionChanged, edit, [edit](int64_t p) { edit->setText(QString::number(p)); });
    connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& t) {
      bool ok = false;
      const int64_t v = t.trimmed().toLongLong(&ok);
      // Text that is no number, such as an edit just emptied, leaves the spin position where it
      // was.
      if (ok) spin->SetPos(v);
    });
  }
  // The values are set only after the connections exist, so that each setText also moves its spin
  // control.
  Control<QLineEdit>(*this, 1057)->setText(QString::number(percent));
  const QString range = xlate_qstring("ids_range"), preset = xlate_qstring("ids_default");
  Control<QLabel>(*this, 1141)->setText(
      QStringLiteral("(%1:[%2, %3], %4:%5ms)").arg(range).arg(kMinMs).arg(kMaxMs).arg(preset).arg(kDefaultMaxMs));
  Control<QLabel>(*this, 1177)->setText(
      QStringLiteral("(%1:[%2, %3], %4:%5)").arg(range).arg(kMinGain).arg(gainTop).arg(preset).arg(defAeGain_));
  Control<QLabel>(*this, 1182)->setText(QStringLiteral("(%1:[%2, %3], %4:%5)")
                                            .arg(range)
                                            .arg(kMinThreshold)
                                            .arg(kMaxThreshold)
                                            .arg(preset)
                                            .arg(kDefaultThreshold));
  uint32_t maxTime = kDefaultMaxMs * 1000;
  uint16_t maxGain = defAeGain_;
  camera_.get_MaxAutoExpoTimeAGain(&maxTime, &maxGain);
  // The camera counts in microseconds and the dialog in milliseconds; a remainder is dropped, so
  // 700999 shows as 700.
  Control<QLineEdit>(*this, 1039)->setText(QString::number(maxTime / 1000));
  Control<QLineEdit>(*this, 1041)->setText(QString::number(maxGain));
  int32_t threshold = kDefaultThreshold;
  camera_.get_Option(kOptionAeThreshold, &threshold);
  Control<QLineEdit>(*this, 1050)->setText(QString::number(threshold));
  // The short form fixes policy and gain but leaves time, threshold and percentage editable.
  if (!full)
    for (int id : {1207, 1206, 1029, 1041, 1167}) Control<QWidget>(*this, id)->setEnabled(false);
}

void CAeOptionDlg::Defaults() {
  if (full_) Control<QRadioButton>(*this, 1207)->setChecked(true);
  Control<QRadioButton>(*this, 1209)->setChecked(true);
  Control<QLineEdit>(*this, 1057)->setText(QString::number(kDefaultPercent));
  Control<QLineEdit>(*this, 1039)->setText(QString::number(kDefaultMaxMs));
  if (full_) Control<QLineEdit>(*this, 1041)->setText(QString::number(defAeGain_));
  Control<QLineEdit>(*this, 1050)->setText(QString::number(kDefaultThreshold));
}

void CAeOptionDlg::accept() {
  // Policy 1 is what remains when none of the other three buttons is checked, so the loop skips
  // it.
  int32_t policy = 1;
  for (int p : {0, 2, 3})
    if (Control<QRadioButton>(*this, kPolicyRadios[size_t(p)])->isChecked()) policy = p;
  uint32_t maxMs = 0;
  // An empty field passes as 0 despite the lower limit of 10, and 0 is then sent as the time.
  if (!ReadUIntFieldInRange(*this, 1039, &maxMs, kMinMs, kMaxMs)) return;
  // The short form sends the default gain, not the disabled edit's text: with a default of 400 and
  // a camera at 320, OK sets 400.
  uint32_t maxGain = defAeGain_;
  if (full_) {
    const uint32_t top = uint32_t(std::min(int(defAeGain_) * 10, 0xFFFF));
    if (!ReadUIntFieldInRange(*this, 1041, &maxGain, kMinGain, top)) return;
    if (maxGain < kMinGain) {  // an empty field reads 0, which is no gain
      Control<QLineEdit>(*this, 1041)->setFocus();
      ShowMessageBox(this, xlate_qstring("ids_outofrange"), MessageIcon::Information);
      return;
    }
  }
  uint32_t threshold = 0, percent = 0;
  if (!ReadUIntFieldInRange(*this, 1050, &threshold, kMinThreshold, kMaxThreshold)) return;
  // Checked even when peak mode is off, because the percentage goes to the profile either way.
  if (!ReadUIntFieldInRange(*this, 1057, &percent, 1, 99)) return;
  // The camera's answers are not checked: the dialog shows what it read next time.
  camera_.put_MaxAutoExpoTimeAGain(maxMs * 1000, uint16_t(maxGain));
  // In the short form the buttons show policy 0 whatever the camera uses, so writing it would
  // overwrite the real policy.
  if (full_) camera_.put_Option(kOptionAePolicy, policy);
  camera_.put_Option(kOptionAeThreshold, int32_t(threshold));
  // 0 turns peak mode off. The number typed survives in the profile and is offered again next
  // time.
  camera_.put_Option(kOptionAePeakPercent, Control<QRadioButton>(*this, 1209)->isChecked() ? 0 : int32_t(percent));
  if (profile_ != nullptr) profile_->WriteProfileInt("Settings", "AePercent", int(percent));
  QDialog::accept();
}

}  // namespace kestrix::camera
