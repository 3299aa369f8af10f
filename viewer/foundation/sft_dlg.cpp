/*
 * Builds the dialog, fills in its format list and reports which button closed it. The constructor
 * reads the reminder setting and wires the buttons; exec then translates the dialog, appends the
 * list, runs the event loop and returns the result member instead of Qt's own dialog code.
 */
#include "sft_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "profile_store.h"
#include "rastio/rastio.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace {
// Format numbers 0 to 19 are probed; a higher one would not be listed.
constexpr uint32_t kFormatIndexes = 20;
}

CSftDlg::CSftDlg(uint32_t measurementSize, ProfileStore& profile, QWidget* parent)
    : QDialog(parent),
      remind(profile.GetProfileInt("Settings", "RemindSaveNotSft", 1) != 0),
      size_(measurementSize),
      profile_(profile),
      text_(new QLabel(this)),
      check_(new QCheckBox(QStringLiteral("Don't remind later."), this)),
      reselect_(new QPushButton(QStringLiteral("Reselect"), this)) {
  setWindowTitle(QStringLiteral("Image Format with Measurement"));
  text_->setObjectName(QStringLiteral("1141"));
  text_->setWordWrap(true);
  text_->setMinimumWidth(ScaleX(360));
  check_->setObjectName(QStringLiteral("1059"));
  check_->setChecked(!remind);
  reselect_->setObjectName(QStringLiteral("1092"));
  auto* buttons = new QDialogButtonBox(this);
  auto* proceed = buttons->addButton(QStringLiteral("Continue"), QDialogButtonBox::AcceptRole);
  proceed->setObjectName(QStringLiteral("1"));
  proceed->setDefault(true);
  // An ActionRole button triggers neither accepted nor rejected, so Reselect needs its own
  // connection below.
  buttons->addButton(reselect_, QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(check_);
  layout->addWidget(buttons);
  connect(check_, &QCheckBox::clicked, this, &CSftDlg::OnRemindClicked);
  connect(reselect_, &QPushButton::clicked, this, &CSftDlg::OnReselect);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    result = Continue;
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] {
    result = Cancel;
    reject();
  });
}

QString CSftDlg::SuitableFormats(uint32_t measurementSize) {
  QString lines;
  for (uint32_t format = 0; format < kFormatIndexes; ++format) {
    const RASTIO_FMTINFO* info = Rastio_GetFmtInfo(format);
    if (!info || !(info->flags & RASTIO_FMTF_MEASUREMENT)) continue;
    // With 65000 bytes JPEG is still listed, with 65001 it drops out.
    if (measurementSize >= kJpegMeasurementLimit && format == RASTIO_FMT_JPEG) continue;
    QStringList patterns;
    // The table ends at the entry with a null extension. A format with several entries gets them
    // all, joined as "*.jpg;*.jpeg".
    for (const RASTIO_EXTFMT* entry = Rastio_ExtFmt(); entry->extension; ++entry)
      if (entry->format == format) patterns << QStringLiteral("*.%1").arg(QString::fromUtf8(entry->extension));
    lines += QStringLiteral("\n    %1 (%2)").arg(QString::fromUtf8(info->displayName), patterns.join(QLatin1Char(';')));
  }
  return lines;
}

void CSftDlg::OnInitDialog() {
  xlate_dialog(this, "IDD_SFT");
  // The constructor leaves the label empty, so the explanation has to be in place before the list
  // is appended.
  text_->setText(text_->text() + SuitableFormats(size_));
}

int CSftDlg::exec() {
  OnInitDialog();
  QDialog::exec();
  // Escape closes the dialog without passing a button handler; result then keeps its initial
  // Cancel.
  return result;
}

// The box shows the opposite of remind. Only user clicks emit clicked, so setChecked here does not
// call this method again.
void CSftDlg::OnRemindClicked() {
  remind = !remind;
  check_->setChecked(!remind);
  profile_.WriteProfileInt("Settings", "RemindSaveNotSft", remind ? 1 : 0);
}

void CSftDlg::OnReselect() {
  result = Reselect;
  reject();
}
