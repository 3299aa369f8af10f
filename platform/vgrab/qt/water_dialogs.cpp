// Moving and turning the watermark of a handle.
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "dialog_parts.h"
#include "vgrab_qt.h"
#include "xlate_qt.h"

namespace vgrab::qt {
namespace {

// The engine packs an offset as x in the low and y in the high 32 bits.
void Unpack(uint64_t packed, int32_t* x, int32_t* y) {
  *x = int32_t(uint32_t(packed & 0xFFFFFFFFu));
  *y = int32_t(uint32_t(packed >> 32));
}

// That is 1048576, so the difference of two offsets in this range stays far inside int32_t.
constexpr int kMaxOffset = 1 << 20;  // pixels: far beyond any picture

}  // namespace

WaterMoveDlg::WaterMoveDlg(HVgrab h, QWidget* parent)
    : QDialog(parent), h_(h), x_(new QSpinBox(this)), y_(new QSpinBox(this)) {
  // A move by 0, 0 only reads the current offset, which Cancel later returns to.
  Unpack(vgrab_water_move(h, 0, 0), &start_x_, &start_y_);
  x_now_ = start_x_, y_now_ = start_y_;
  for (QSpinBox* spin : {x_, y_}) spin->setRange(-kMaxOffset, kMaxOffset);
  x_->setValue(start_x_);
  y_->setValue(start_y_);
  auto* grid = new QGridLayout;
  grid->addWidget(ControlLabel(this, 1050), 0, 0);
  grid->addWidget(x_, 0, 1);
  grid->addWidget(ControlLabel(this, 1051), 1, 0);
  grid->addWidget(y_, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(OkCancel(this));
  // Connected after the start values are set, as otherwise filling in the fields would already
  // move the mark.
  connect(x_, &QSpinBox::valueChanged, this, [this] { MoveTo(); });
  connect(y_, &QSpinBox::valueChanged, this, [this] { MoveTo(); });
  xlate_dialog(this, "IDD_VGRAB_MOVE");
}

// The engine moves by differences, so the step is the field less the last known offset: from 30 to
// 5 sends -25. The returned offset becomes the base for the next step.
void WaterMoveDlg::MoveTo() {
  Unpack(vgrab_water_move(h_, x_->value() - x_now_, y_->value() - y_now_), &x_now_, &y_now_);
}

// Escape and closing the window also end here. OK needs no counterpart, since the mark is already
// in place.
void WaterMoveDlg::reject() {
  vgrab_water_move(h_, start_x_ - x_now_, start_y_ - y_now_);
  QDialog::reject();
}

WaterRotateDlg::WaterRotateDlg(HVgrab h, QWidget* parent) : QDialog(parent), h_(h), angle_(new QDoubleSpinBox(this)) {
  start_ = now_ = vgrab_water_rotate(h, 0);
  angle_->setDecimals(3);
  angle_->setRange(-359.999, 359.999);
  angle_->setValue(start_ / 1000.0);
  auto* row = new QGridLayout;
  row->addWidget(ControlLabel(this, 1055), 0, 0);
  row->addWidget(angle_, 0, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(OkCancel(this));
  // Rounds instead of cutting off, so a product just below 45501 still gives 45501.
  connect(angle_, &QDoubleSpinBox::valueChanged, this,
          [this](double degrees) { TurnTo(int32_t(std::lround(degrees * 1000.0))); });
  xlate_dialog(this, "IDD_VGRAB_ROTATE");
}

// Sends only the difference: from 45500 to -10000 is a turn of -55500.
void WaterRotateDlg::TurnTo(int32_t thousandths) { now_ = vgrab_water_rotate(h_, thousandths - now_); }

void WaterRotateDlg::reject() {
  TurnTo(start_);
  QDialog::reject();
}

}  // namespace vgrab::qt
