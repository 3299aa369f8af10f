// The diagnosis, the stream address to open, and the registration of the table.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <string>

#include "broadcast_http.h"
#include "dialog_parts.h"
#include "dialog_registry.h"
#include "engine.h"
#include "rename_dlgs.h"
#include "source_v4l2.h"
#include "win/debug_output.h"
#include "vgrab_qt.h"
#include "xlate_qt.h"

namespace vgrab::qt {
namespace {

// The diagnosis's labels (control ids of IDD_VGRAB_DIAGNOSE).
enum DiagnoseControl : int {
  kDiagNoSource = 1060,
  kDiagKind = 1061,
  kDiagIdentifier = 1062,
  kDiagFormat = 1063,
  kDiagSize = 1064,
  kDiagReceived = 1065,
  kDiagDropped = 1066,
  kDiagRate = 1067,
  kDiagError = 1068,
  kDiagBroadcast = 1069,
};

const char* KindKey(int32_t kind) {
  switch (kind) {
    case 1: return "ids_vgrab_kind_ostrel";
    case 2: return "ids_vgrab_kind_varnix";
    case 3: return "ids_vgrab_kind_device";
    case 4: return "ids_vgrab_kind_file";
    case 5: return "ids_vgrab_kind_stream";
    case 6: return "ids_vgrab_kind_video";
    default: return "ids_vgrab_kind_unknown";
  }
}

// The format a device streams in; other sources hand over decoded pictures.
QString StreamFormat(HVgrab h) {
  const auto* device = dynamic_cast<const DeviceSource*>(&h->source());
  return device != nullptr && device->StreamFourcc() != 0 ? FourccText(device->StreamFourcc()) : QString();
}

}  // namespace

std::vector<DiagnoseRow> DiagnoseRows(HVgrab h) {
  if (h == nullptr) return {{kDiagNoSource, QString()}};
  std::vector<DiagnoseRow> rows;
  rows.push_back({kDiagKind, xlate_qstring(KindKey(h->origin_kind))});
  rows.push_back({kDiagIdentifier, QString::fromStdString(h->origin_identifier)});
  int32_t width = 0, height = 0;
  vgrab_video_size(h, &width, &height);
  const QString fourcc = StreamFormat(h);
  const bool colour = vgrab_get_chrome(h) == 0;
  rows.push_back({kDiagFormat, (fourcc.isEmpty() ? QString() : fourcc + QStringLiteral(", ")) +
                                   xlate_qstring(colour ? "ids_vgrab_colour" : "ids_vgrab_grey")});
  rows.push_back({kDiagSize, QStringLiteral("%1 x %2").arg(width).arg(height)});
  rows.push_back({kDiagReceived, QString::number(h->Received())});
  rows.push_back({kDiagDropped, QString::number(h->Dropped())});
  rows.push_back({kDiagRate, QString::number(h->Rate(), 'f', 1)});
  const int32_t error = h->LastError();
  rows.push_back({kDiagError, error == 0 ? xlate_qstring("ids_vgrab_noerror")
                                         : QStringLiteral("0x%1").arg(uint32_t(error), 8, 16, QLatin1Char('0'))});
  const BroadcastEndpoint endpoint = ReadBroadcastEndpoint();
  rows.push_back({kDiagBroadcast, QStringLiteral("http://%1:%2%3 (%4)")
                                      .arg(QString::fromStdString(endpoint.address))
                                      .arg(endpoint.port)
                                      .arg(QLatin1String(kBroadcastPath))
                                      .arg(xlate_qstring(vgrab_fbroadcasting(h) != 0 ? "ids_vgrab_on" : "ids_vgrab_off"))});
  return rows;
}

DiagnoseDlg::DiagnoseDlg(HVgrab h, QWidget* parent) : QDialog(parent) {
  auto* grid = new QGridLayout;
  int row = 0;
  for (const DiagnoseRow& r : DiagnoseRows(h)) {
    grid->addWidget(ControlLabel(this, r.control), row, 0);
    auto* value = new QLabel(r.value, this);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(value, row++, 1);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("1"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  xlate_dialog(this, "IDD_VGRAB_DIAGNOSE");
}

QString DiagnoseDlg::Text() const {
  QStringList lines;
  auto* grid = findChild<QGridLayout*>();
  for (int r = 0; grid != nullptr && r < grid->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c) {
      if (auto* item = grid->itemAtPosition(r, c)) {
        if (auto* label = qobject_cast<QLabel*>(item->widget())) cells << label->text();
      }
    }
    lines << cells.join(QLatin1Char(' ')).trimmed();
  }
  return lines.join(QLatin1Char('\n'));
}

OpenBroadcastDlg::OpenBroadcastDlg(QWidget* parent) : QDialog(parent), edit_(new QLineEdit(this)) {
  const BroadcastEndpoint endpoint = ReadBroadcastEndpoint();
  edit_->setText(QStringLiteral("http://%1:%2%3")
                     .arg(QString::fromStdString(endpoint.address))
                     .arg(endpoint.port)
                     .arg(QLatin1String(kBroadcastPath)));
  edit_->setMinimumWidth(360);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ControlLabel(this, 1070));
  layout->addWidget(edit_);
  layout->addWidget(OkCancel(this));
  xlate_dialog(this, "IDD_VGRAB_OPENBROADCAST");
}

void OpenBroadcastDlg::accept() {
  url = edit_->text().trimmed();
  if (url.isEmpty()) return;  // nothing to open yet
  QDialog::accept();
}

namespace {

// The table's entries: each runs its dialog modally; exceptions stay on this side.
template <class F>
auto Guarded(F f, decltype(f()) failed) -> decltype(f()) {
  try {
    return f();
  } catch (...) {
    return failed;
  }
}

int32_t RunDevice(HVgrab h, int32_t which, QWidget* parent) {
  return Guarded(
      [&]() -> int32_t {
        if (which == 0) {
          DeviceControlsDlg dlg(h, parent);
          dlg.exec();
          return 0;
        }
        StreamFormatDlg dlg(h, parent);
        return dlg.exec() == QDialog::Accepted ? dlg.Result() : 0;
      },
      kEFail);
}

template <class Dlg>
bool RunAccepted(QWidget* parent) {
  return Guarded(
      [&] {
        Dlg dlg(parent);
        return dlg.exec() == QDialog::Accepted;
      },
      false);
}

bool RunWizard(HVgrab, QWidget* parent, int32_t* rename) {
  return Guarded(
      [&] {
        RecordWizardDlg dlg(rename != nullptr && *rename != 0, parent);
        if (dlg.exec() != QDialog::Accepted) return false;
        if (rename != nullptr) *rename = dlg.ShowRename() ? 1 : 0;
        return true;
      },
      false);
}

// Offers the name without folder and extension; the new name keeps both.
bool RunRename(QWidget* parent, const char* path, char* renamed, size_t size) {
  if (path == nullptr || renamed == nullptr || size == 0) return false;
  return Guarded(
      [&] {
        const QFileInfo file(QString::fromUtf8(path));
        CRecordRenameDlg dlg(file.completeBaseName(), parent);
        if (dlg.exec() != QDialog::Accepted) return false;
        QString name = dlg.name;
        if (!file.suffix().isEmpty()) name += QLatin1Char('.') + file.suffix();
        const QByteArray out = file.dir().filePath(name).toUtf8();
        if (size_t(out.size()) >= size) return false;
        std::memcpy(renamed, out.constData(), size_t(out.size()) + 1);
        return true;
      },
      false);
}

template <class Dlg>
bool RunOnHandle(HVgrab h, QWidget* parent) {
  return Guarded(
      [&] {
        Dlg dlg(h, parent);
        return dlg.exec() == QDialog::Accepted;
      },
      false);
}

void RunDiagnose(HVgrab h, QWidget* parent) {
  Guarded(
      [&] {
        DiagnoseDlg dlg(h, parent);
        dlg.exec();
        return 0;
      },
      0);
}

bool RunOpenBroadcast(QWidget* parent, char* url, size_t size) {
  return Guarded(
      [&] {
        OpenBroadcastDlg dlg(parent);
        if (dlg.exec() != QDialog::Accepted) return false;
        const QByteArray text = dlg.url.toUtf8();
        if (size_t(text.size()) >= size) return false;
        std::memcpy(url, text.constData(), size_t(text.size()) + 1);
        return true;
      },
      false);
}

// The engine may report from its writer or server threads: the box is shown by the
// user-interface thread, without making the reporting thread wait.
void ShowWarning(const char* text) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    win::OutputDebugText(std::string("vgrab: ") + text + "\n");
    return;
  }
  const QString message = QString::fromUtf8(text);
  auto show = [message] {
    Guarded(
        [&] {
          QMessageBox::warning(QApplication::activeWindow(), xlate_qstring("ids_vgrab_warning"), message);
          return 0;
        },
        0);
  };
  if (QThread::currentThread() == app->thread()) show();
  else QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
}

}  // namespace
}  // namespace vgrab::qt

void vgrab_qt_register() {
  using namespace vgrab::qt;
  VgrabDialogs table;
  table.device = RunDevice;
  table.record_options = RunAccepted<RecordOptionsDlg>;
  table.record_file_options = RunAccepted<RecordFileOptionsDlg>;
  table.record_dir_options = RunAccepted<RecordDirOptionsDlg>;
  table.record_wizard = RunWizard;
  table.rename = RunRename;
  table.water_move = RunOnHandle<WaterMoveDlg>;
  table.water_rotate = RunOnHandle<WaterRotateDlg>;
  table.diagnose = RunDiagnose;
  table.open_broadcast = RunOpenBroadcast;
  table.warning = ShowWarning;
  vgrab_register_dialogs(&table);
}
