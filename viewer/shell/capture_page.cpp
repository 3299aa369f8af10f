/*
 * Shows the capture settings and writes them back when they are applied. The constructor builds
 * the widgets, translates them and then fills them through Load; OnApply checks the resolution
 * first and stores everything only if it is valid. The marker choice goes through the pair of
 * functions in MarkerSwitch, the other values through the profile store. A successful apply also
 * posts an update to the current video frame, if there is one.
 */
#include "capture_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <array>
#include <climits>

#include "main_frame.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "vgrab.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

constexpr const char* kSection = "Settings";


}  // namespace

MarkerSwitch EngineMarkerSwitch() { return {marker_get_captureafter, marker_set_captureafter}; }

CCapturePage::CCapturePage(ProfileStore& profile, MarkerSwitch marker,
                           std::function<QObject*()> currentVideoFrame, QWidget* parent)
    : QWidget(parent), profile_(profile), marker_(std::move(marker)),
      currentVideoFrame_(std::move(currentVideoFrame)) {
  auto* form = new QFormLayout(this);
  measurement_ = new QComboBox(this);
  measurement_->setObjectName(QStringLiteral("1143"));
  // The position in this list is the number stored as CaptureWithMeasurement (0 merge, 1 yes, 2
  // no), so the order must stay.
  for (const char* key : {"ids_merge", "ids_yes", "ids_no"}) measurement_->addItem(xlate_qstring(key));
  const auto label = [this](int id) {
    auto* text = new QLabel(this);
    text->setObjectName(QString::number(id));
    return text;
  };
  form->addRow(label(1142), measurement_);
  dpi_ = new QSpinBox(this);
  dpi_->setObjectName(QStringLiteral("1041"));
  dpi_->setRange(0, INT_MAX);
  form->addRow(label(1040), dpi_);
  const auto check = [&](QCheckBox*& box, int id) {
    box = new QCheckBox(this);
    box->setObjectName(QString::number(id));
    form->addRow(box);
    connect(box, &QCheckBox::toggled, this, &CCapturePage::Modified);
  };
  check(withMarker_, 1059);
  check(withGrid_, 1067);
  check(focusNew_, 1069);
  check(mono_, 1066);
  check(rgb48_, 1172);
  xlate_dialog(this, "IDD_CAPTURE");
  // Set after the page-wide translation, so that this text is the one that stands.
  focusNew_->setText(xlate_qstring("ids_fnew"));
  Load();
  // Connected after Load, so that filling these two fields does not count as a change.
  connect(measurement_, &QComboBox::currentIndexChanged, this, &CCapturePage::Modified);
  connect(dpi_, &QSpinBox::textChanged, this, &CCapturePage::Modified);
}

void CCapturePage::Load() {
  // A stored number outside the list is pulled to its nearest end: 7 selects index 2, -3 selects
  // 0.
  measurement_->setCurrentIndex(std::clamp(profile_.GetProfileInt(kSection, "CaptureWithMeasurement", 1), 0, 2));
  dpi_->setValue(std::max(0, profile_.GetProfileInt(kSection, "CaptureDPI", 0)));
  withMarker_->setChecked(marker_.get() != 0);
  withGrid_->setChecked(profile_.GetProfileInt(kSection, "CaptureWithGrid", 0) != 0);
  focusNew_->setChecked(profile_.GetProfileInt(kSection, "FousNew", 1) != 0);
  mono_->setChecked(profile_.GetProfileInt(kSection, "CaptureMono", 1) != 0);
  rgb48_->setChecked(profile_.GetProfileInt(kSection, "CaptureRGB48", 1) != 0);
}

bool CCapturePage::OnApply() {
  bool ok = false;
  // Parses the text itself, so an empty field fails here and is reported. 3000000000 fits an
  // unsigned value but exceeds INT_MAX, so it is refused before the cast to int below.
  const uint value = dpi_->cleanText().trimmed().toUInt(&ok);
  if (!ok || value > uint(INT_MAX)) {
    dpi_->setFocus();
    ShowMessageBox(this, xlate_qstring("ids_integerinvalid"), MessageIcon::Information);
    return false;
  }
  profile_.WriteProfileInt(kSection, "CaptureDPI", int(value));
  marker_.set(withMarker_->isChecked() ? 1 : 0);
  profile_.WriteProfileInt(kSection, "CaptureWithMeasurement", measurement_->currentIndex());
  // The key names must match those in Load letter for letter, "FousNew" included.
  const std::array<std::pair<const char*, QCheckBox*>, 4> boxes{{
      {"CaptureWithGrid", withGrid_}, {"FousNew", focusNew_}, {"CaptureMono", mono_}, {"CaptureRGB48", rgb48_}}};
  for (const auto& [name, box] : boxes) profile_.WriteProfileInt(kSection, name, box->isChecked() ? 1 : 0);
  // Both an empty function and a null frame skip the post. Qt owns the posted event and delivers
  // it later, when the settings above are already written.
  if (QObject* frame = currentVideoFrame_ ? currentVideoFrame_() : nullptr)
    QCoreApplication::postEvent(frame, new FrameMessage(EventMarkerUpdate, 3));
  return true;
}

}  // namespace kestrix
