// The recording's options, the engine's names and folder, and the record wizard.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "broadcast_http.h"
#include "dialog_parts.h"
#include "vgrab_qt.h"
#include "xlate_qt.h"

namespace vgrab::qt {
namespace {

QSpinBox* Spin(QWidget* parent, int minimum, int maximum, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(minimum, maximum);
  spin->setValue(value);
  return spin;
}

QComboBox* CodecList(QWidget* parent, AviCodec codec) {
  auto* list = new QComboBox(parent);
  list->addItem(xlate_qstring("ids_vgrab_mjpeg"), int(AviCodec::kMjpeg));
  list->addItem(xlate_qstring("ids_vgrab_uncompressed"), int(AviCodec::kUncompressed));
  list->setCurrentIndex(list->findData(int(codec)));
  return list;
}

// Rows of (label control, field) in a grid.
QGridLayout* Rows(QWidget* parent, std::initializer_list<std::pair<int, QWidget*>> rows) {
  auto* grid = new QGridLayout;
  int row = 0;
  for (const auto& [control, field] : rows) {
    grid->addWidget(ControlLabel(parent, control), row, 0);
    grid->addWidget(field, row++, 1);
  }
  return grid;
}

}  // namespace

RecordOptionsDlg::RecordOptionsDlg(QWidget* parent) : QDialog(parent) {
  const RecordSettings s = ReadRecordSettings();
  const BroadcastEndpoint endpoint = ReadBroadcastEndpoint();
  codec_ = CodecList(this, s.codec);
  quality_ = Spin(this, kMinQuality, kMaxQuality, s.quality);
  bitrate_ = Spin(this, kMinBitrateScale, kMaxBitrateScale, s.bitrate_scale);
  address_ = new QLineEdit(QString::fromStdString(endpoint.address), this);
  port_ = Spin(this, 1, 65535, endpoint.port);
  auto* broadcast = new QGroupBox(this);
  broadcast->setObjectName(QStringLiteral("1023"));
  broadcast->setLayout(Rows(this, {{1024, address_}, {1025, port_}}));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(Rows(this, {{1020, codec_}, {1021, quality_}, {1022, bitrate_}}));
  layout->addWidget(broadcast);
  layout->addWidget(OkCancel(this));
  xlate_dialog(this, "IDD_VGRAB_RECORDOPT");
}

void RecordOptionsDlg::accept() {
  const std::string address = address_->text().trimmed().toStdString();
  if (!ValidBroadcastAddress(address)) {
    QMessageBox::warning(this, windowTitle(), xlate_qstring("ids_vgrab_badaddress"));
    address_->setFocus();
    return;
  }
  RecordSettings s = ReadRecordSettings();
  s.codec = AviCodec(codec_->currentData().toInt());
  s.quality = quality_->value();
  s.bitrate_scale = bitrate_->value();
  WriteRecordSettings(s);
  WriteBroadcastEndpoint(BroadcastEndpoint{address, port_->value()});
  QDialog::accept();
}

namespace {
// The styles' samples as RecordFileName forms them (local time).
constexpr const char* kStampStyleFormats[kStampStyles] = {"yyyyMMdd-HHmmss", "yyyyMMddHHmmss",
                                                          "yyyy-MM-dd_HH-mm-ss", "yyyyMMdd-HHmmss-zzz"};
}  // namespace

RecordFileOptionsDlg::RecordFileOptionsDlg(QWidget* parent)
    : QDialog(parent), prefix_(new QLineEdit(this)), style_(new QComboBox(this)), sample_(new QLabel(this)) {
  const RecordSettings s = ReadRecordSettings();
  prefix_->setText(QString::fromStdString(s.prefix));
  prefix_->setMaxLength(int(kMaxPrefix));
  for (int i = 0; i < kStampStyles; ++i) style_->addItem(QString::fromLatin1(kStampStyleFormats[i]), i);
  style_->setCurrentIndex(s.stamp_style);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(Rows(this, {{1030, prefix_}, {1031, style_}, {1032, sample_}}));
  layout->addWidget(OkCancel(this));
  connect(prefix_, &QLineEdit::textChanged, this, [this] { sample_->setText(Sample()); });
  connect(style_, &QComboBox::currentIndexChanged, this, [this] { sample_->setText(Sample()); });
  sample_->setText(Sample());
  xlate_dialog(this, "IDD_VGRAB_FILEOPT");
}

QString RecordFileOptionsDlg::Sample() const {
  RecordSettings s = ReadRecordSettings();
  s.prefix = prefix_->text().toStdString();
  s.stamp_style = style_->currentData().toInt();
  s = ClampRecordSettings(s);
  return QString::fromStdString(
      RecordFileName(s, QDateTime::currentMSecsSinceEpoch(), RecordContainer(int32_t(s.container))));
}

void RecordFileOptionsDlg::accept() {
  RecordSettings s = ReadRecordSettings();
  s.prefix = prefix_->text().trimmed().toStdString();
  s.stamp_style = style_->currentData().toInt();
  WriteRecordSettings(ClampRecordSettings(s));
  QDialog::accept();
}

RecordDirOptionsDlg::RecordDirOptionsDlg(QWidget* parent) : QDialog(parent), folder_(new QLineEdit(this)) {
  folder_->setText(QString::fromStdString(RecordFolder(ReadRecordSettings())));
  folder_->setMinimumWidth(360);
  auto* browse = new QPushButton(this);
  browse->setObjectName(QStringLiteral("1036"));
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getExistingDirectory(this, QString(), folder_->text());
    if (!chosen.isEmpty()) folder_->setText(chosen);
  });
  auto* row = new QHBoxLayout;
  row->addWidget(ControlLabel(this, 1035));
  row->addWidget(folder_);
  row->addWidget(browse);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(OkCancel(this));
  xlate_dialog(this, "IDD_VGRAB_DIROPT");
}

void RecordDirOptionsDlg::accept() {
  RecordSettings s = ReadRecordSettings();
  s.folder = folder_->text().trimmed().toStdString();
  WriteRecordSettings(s);
  QDialog::accept();
}

RecordWizardDlg::RecordWizardDlg(bool show_rename, QWidget* parent) : QDialog(parent) {
  const RecordSettings s = ReadRecordSettings();
  container_ = new QComboBox(this);
  container_->addItem(QStringLiteral("SER (*.ser)"), int(RecordContainer::kSer));
  container_->addItem(QStringLiteral("AVI (*.avi)"), int(RecordContainer::kAvi));
  container_->addItem(QStringLiteral("MP4 (*.mp4)"), int(RecordContainer::kMp4));
  container_->setCurrentIndex(container_->findData(int(s.container)));
  codec_ = CodecList(this, s.codec);
  quality_ = Spin(this, kMinQuality, kMaxQuality, s.quality);
  time_on_ = new QCheckBox(this);
  time_on_->setObjectName(QStringLiteral("1043"));
  time_on_->setChecked(s.time_limit > 0);
  time_ = Spin(this, 1, kMaxTimeLimit, s.time_limit > 0 ? s.time_limit : 60);
  frame_on_ = new QCheckBox(this);
  frame_on_->setObjectName(QStringLiteral("1044"));
  frame_on_->setChecked(s.frame_limit > 0);
  frames_ = Spin(this, 1, kMaxFrameLimit, s.frame_limit > 0 ? s.frame_limit : 1000);
  rename_ = new QCheckBox(this);
  rename_->setObjectName(QStringLiteral("1045"));
  rename_->setChecked(show_rename);
  auto* grid = Rows(this, {{1040, container_}, {1041, codec_}, {1042, quality_}});
  grid->addWidget(time_on_, 3, 0);
  grid->addWidget(time_, 3, 1);
  grid->addWidget(frame_on_, 4, 0);
  grid->addWidget(frames_, 4, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(rename_);
  layout->addWidget(OkCancel(this));
  connect(container_, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
  connect(codec_, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
  connect(time_on_, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
  connect(frame_on_, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
  UpdateEnabled();
  xlate_dialog(this, "IDD_VGRAB_WIZARD");
}

void RecordWizardDlg::UpdateEnabled() {
  const auto container = RecordContainer(container_->currentData().toInt());
  // SER frames are raw samples; MP4 is always H.264 at the bit-rate scale.
  codec_->setEnabled(container == RecordContainer::kAvi);
  quality_->setEnabled(container == RecordContainer::kAvi && AviCodec(codec_->currentData().toInt()) == AviCodec::kMjpeg);
  time_->setEnabled(time_on_->isChecked());
  frames_->setEnabled(frame_on_->isChecked());
}

bool RecordWizardDlg::ShowRename() const { return rename_->isChecked(); }

void RecordWizardDlg::accept() {
  RecordSettings s = ReadRecordSettings();
  s.container = RecordContainer(container_->currentData().toInt());
  s.codec = AviCodec(codec_->currentData().toInt());
  s.quality = quality_->value();
  s.time_limit = time_on_->isChecked() ? time_->value() : 0;
  s.frame_limit = frame_on_->isChecked() ? frames_->value() : 0;
  WriteRecordSettings(ClampRecordSettings(s));
  QDialog::accept();
}

}  // namespace vgrab::qt
