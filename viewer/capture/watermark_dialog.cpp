/*
 * Lets the user pick a watermark file and a transparency and hands both to the capture engine on
 * OK. The constructor builds the fields and wires the buttons; accept does the work in a fixed
 * order: check the number, prepare a VgrabWatermark from the file, pass it to the engine, then
 * store the transparency. Bad input found before the engine call keeps the dialog open with
 * nothing changed, whereas an engine refusal is reported and the dialog closes anyway.
 */
#include "capture/watermark_dialog.h"

#include <QDialogButtonBox>
#include <algorithm>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "capture/live_calibration.h"
#include "capture/watermark_bitmap.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/message_box_sink.h"
#include "foundation/profile_store.h"
#include "vgrab.h"
#include "vgrab/overlay_watermark.h"
#include "view/live_geometry.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The value of E_INVALIDARG, and the one engine result that accept reports to the user.
constexpr int32_t kEInvalidArg = int32_t(0x80070057u);
// No bitmap we take is larger: the most pixels, 4 bytes each, and room for headers.
constexpr qint64 kMaxBitmapFileBytes = kMaxWatermarkSide * kMaxWatermarkSide * 4 + (qint64(1) << 20);

// Decides by extension alone, ignoring case; the content of a drawing is left for the engine to
// judge.
bool IsDrawingFile(const QString& path) {
  return path.endsWith(QStringLiteral(".dxf"), Qt::CaseInsensitive) ||
         path.endsWith(QStringLiteral(".dwg"), Qt::CaseInsensitive);
}

}  // namespace

// Clamped before the narrowing to uint8_t, so -1 becomes 0 and 300 becomes 99 instead of wrapping
// to 44.
CWatermarkDlg::CWatermarkDlg(void* engine, int transparency, ProfileStore* profile, QWidget* parent)
    : QDialog(parent), engine_(engine), profile_(profile), transparency_(uint8_t(std::clamp(transparency, 0, 99))) {
  setObjectName(QStringLiteral("IDD_WATERMARK"));
  setWindowTitle(QStringLiteral("Video Watermark"));
  file_ = new CMFCEditBrowseCtrlEx(this);
  file_->setObjectName(QStringLiteral("1039"));
  file_->SetFilter(QStringLiteral("%1|*.bmp;*.dxf;*.dwg|Bitmap Files|*.bmp|Drawing Exchange Format|*.dxf|AutoCAD "
                                  "Files|*.dwg|%2|*.*||")
                       .arg(xlate_qstring("ids_allsupported"), xlate_qstring("ids_allfiles")));
  file_->SetDefaultExtension(QStringLiteral(".bmp"));
  SetBrowseButtonImage(file_);
  transparencyEdit_ = new QLineEdit(QString::number(transparency_), this);
  transparencyEdit_->setObjectName(QStringLiteral("1041"));
  // Two characters rule out 100 but not "x1" or "-1", so accept still checks the value.
  transparencyEdit_->setMaxLength(2);
  spin_ = new QSpinBox(this);
  spin_->setObjectName(QStringLiteral("1149"));
  spin_->setRange(0, 99);
  // Set before the connection below exists, so the edit is not rewritten during construction. The
  // link runs one way: typing in the edit leaves the spin where it was, and accept reads the edit.
  spin_->setValue(transparency_);
  // The spin only steps the edit beside it, as a buddy control does.
  connect(spin_, &QSpinBox::valueChanged, transparencyEdit_,
          [this](int value) { transparencyEdit_->setText(QString::number(value)); });
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
  buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancel, QDialogButtonBox::RejectRole);
  auto* transparencyRow = new QHBoxLayout;
  transparencyRow->addWidget(transparencyEdit_);
  transparencyRow->addWidget(spin_);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("File:"), file_);
  form->addRow(QStringLiteral("Transparency (%):"), transparencyRow);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CWatermarkDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CWatermarkDlg::reject);
  xlate_dialog(this, "IDD_WATERMARK");
}

// Reports only. Whether the dialog stays open is up to the caller: accept returns after an
// unreadable bitmap but carries on after an engine refusal.
void CWatermarkDlg::RefuseFile(const QString& path) {
  file_->setFocus();
  ShowMessageBox(this, QStringLiteral("%1: %2").arg(xlate_qstring("ids_erropenfile"), path), MessageIcon::Information);
}

void CWatermarkDlg::accept() {
  bool number = false;
  const int t = transparencyEdit_->text().trimmed().toInt(&number);
  if (!number || t < 0 || t > 99) {
    transparencyEdit_->setFocus();
    ShowMessageBox(this, xlate_qstring("ids_outofrange"), MessageIcon::Information);
    return;
  }
  const QString path = file_->text().trimmed();
  // The record holds bare pointers into this array or into the bitmap below, so both must outlive
  // the engine call. With an empty path neither pointer is set, and that record removes the
  // watermark.
  const QByteArray utf8 = path.toUtf8();
  VgrabWatermark record;
  WatermarkBitmap bitmap;
  if (IsDrawingFile(path)) {
    record.path = utf8.constData();
  } else if (!path.isEmpty()) {
    QFile in(path);
    QByteArray bytes;
    // The size is checked before reading, so an oversized file is not loaded. A file that fails to
    // open or is too large leaves the array empty, which MakeWatermarkBitmap reports as
    // unreadable, so these failures share one message.
    if (in.open(QIODevice::ReadOnly) && in.size() <= kMaxBitmapFileBytes) bytes = in.readAll();
    bitmap = MakeWatermarkBitmap(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), t);
    if (bitmap.status == WatermarkBitmapStatus::kNotColour) {
      ShowMessageBox(this, xlate_qstring("ids_watermarkdlg24bit"), MessageIcon::Information);
      return;
    }
    if (bitmap.status != WatermarkBitmapStatus::kOk) return RefuseFile(path);
    record.bitmap = bitmap.record.data();
  }
  if (engine_ != nullptr) {
    const LiveCalibrationSource& calibration = TheLiveCalibrationSource();
    // The scale callback may be unset; the engine then gets 0.0.
    const double scale = calibration.pixelScale ? calibration.pixelScale() : 0.0;
    // The engine keeps its previous watermark when it refuses; the dialog still closes.
    if (vgrab_set_water(static_cast<HVgrab>(engine_), &record, GetLiveWidth(), GetLiveHeight(), scale) == kEInvalidArg)
      RefuseFile(path);
  }
  transparency_ = uint8_t(t);
  if (profile_) profile_->WriteProfileInt("Water", "Transparnet", t);
  QDialog::accept();
}

}  // namespace kestrix
