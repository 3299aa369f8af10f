#include "view/export_options_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "profile_store.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {

int ClampExportZoom(int zoom) { return std::clamp(zoom, kExportZoomMin, kExportZoomMax); }
int ClampExportWeight(int weight) { return std::clamp(weight, 0, 2); }
int ExportFontBase(int height) { return int(int64_t(std::max(height, 0)) * 16 / 1024); }
int ManualCountSizeBase(int height) { return int(int64_t(std::max(height, 0)) * 100 / 1024); }
int ExportFontWeight(int weightClass) {
  constexpr int kWeights[] = {400, 700, 900};
  return kWeights[ClampExportWeight(weightClass)];
}

std::function<int(ExportSizeDialog&)>& ExportSizeDialog::Runner() {
  static std::function<int(ExportSizeDialog&)> runner;
  return runner;
}

int ExportSizeDialog::Run() { return Runner() ? Runner()(*this) : exec(); }

ExportSizeDialog::ExportSizeDialog(bool manualCount, int pictureHeight, ProfileStore* profile, QWidget* parent)
    : QDialog(parent),
      manualCount_(manualCount),
      profile_(profile),
      section_(manualCount ? "ManualCountExport" : "ExportOptions"),
      zoomKey_(manualCount ? "zoom" : "fontzoom"),
      weightKey_(manualCount ? "weight" : "fontweight") {
  base = manualCount ? ManualCountSizeBase(pictureHeight) : ExportFontBase(pictureHeight);
  zoom = ClampExportZoom(profile_ ? profile_->GetProfileInt(section_, zoomKey_, 100) : 100);
  weight = ClampExportWeight(profile_ ? profile_->GetProfileInt(section_, weightKey_, 1) : 1);

  setObjectName(QStringLiteral("IDD_EXPORTOPTIONS"));
  setWindowTitle(QStringLiteral("Export Options"));
  auto* grid = new QGridLayout;
  int row = 0;
  resultText_ = new QLabel(this);
  if (manualCount_) {
    resultText_->setObjectName(QStringLiteral("1141"));
    grid->addWidget(new QLabel(QStringLiteral("Size:"), this), row, 0);
    grid->addWidget(resultText_, row++, 1, 1, 2);
  } else {
    auto* baseText = new QLabel(QString::number(unsigned(base)), this);
    baseText->setObjectName(QStringLiteral("1141"));
    grid->addWidget(new QLabel(QStringLiteral("Default font size:"), this), row, 0);
    grid->addWidget(baseText, row++, 1, 1, 2);
    resultText_->setObjectName(QStringLiteral("1177"));
    grid->addWidget(new QLabel(QStringLiteral("Font Size:"), this), row, 0);
    grid->addWidget(resultText_, row++, 1, 1, 2);
  }
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(QStringLiteral("1409"));
  slider_->setRange(kExportZoomMin, kExportZoomMax);
  slider_->setTickInterval(25);
  slider_->setTickPosition(QSlider::TicksBelow);
  slider_->setValue(zoom);
  grid->addWidget(new QLabel(QStringLiteral("25%"), this), row, 0);
  grid->addWidget(slider_, row, 1);
  grid->addWidget(new QLabel(QStringLiteral("400%"), this), row++, 2);
  weights_ = new QComboBox(this);
  weights_->setObjectName(QStringLiteral("1156"));
  for (const char* key : {"ids_fontweightnormal", "ids_fontweightbold", "ids_fontweightheavy"})
    weights_->addItem(xlate_qstring(key));
  weights_->setCurrentIndex(weight);
  grid->addWidget(new QLabel(QStringLiteral("Font Weight:"), this), row, 0);
  grid->addWidget(weights_, row++, 1, 1, 2);

  defaults_ = new QPushButton(QStringLiteral("Defaults"), this);
  defaults_->setObjectName(QStringLiteral("1092"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
  buttons->addButton(defaults_, QDialogButtonBox::ResetRole);
  buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancel, QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &ExportSizeDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ExportSizeDialog::reject);
  connect(defaults_, &QPushButton::clicked, this, &ExportSizeDialog::OnDefaults);
  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    zoom = value;
    Recompute();
  });
  xlate_dialog(this, "IDD_EXPORTOPTIONS");
  Recompute();
}

void ExportSizeDialog::Recompute() {
  result = zoom * base / 100;
  resultText_->setText(manualCount_ ? QStringLiteral("%1%").arg(result) : QString::number(result));
}

void ExportSizeDialog::OnDefaults() {
  slider_->setValue(100);
  zoom = 100;
  result = base;
  Recompute();
  weight = 1;
  weights_->setCurrentIndex(weight);
}

void ExportSizeDialog::accept() {
  weight = ClampExportWeight(weights_->currentIndex());
  zoom = slider_->value();
  Recompute();
  if (profile_) {
    profile_->WriteProfileInt(section_, zoomKey_, zoom);
    profile_->WriteProfileInt(section_, weightKey_, weight);
  }
  QDialog::accept();
}

std::optional<OverlayOptions> AskExportOptions(QWidget* parent, ProfileStore* profile, int pictureHeight, bool show) {
  CExportOptionsDlg dialog(pictureHeight, profile, parent);
  if (show && dialog.Run() != QDialog::Accepted) return std::nullopt;
  return OverlayOptions{dialog.zoom, dialog.weight, dialog.result};
}

}  // namespace kestrix
