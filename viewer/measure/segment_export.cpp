#include "segment_export.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <algorithm>
#include <exception>

#include "layer_container.h"
#include "measurement_module.h"
#include "message_box_sink.h"
#include "mobj.h"
#include "rastio/atomic_file.h"
#include "units_table.h"
#include "xlate_qt.h"

namespace kestrix {

void QtSegmentExportHost::SetClipboardText(QWidget*, const QString& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

std::optional<QString> QtSegmentExportHost::AskCsvPath(QWidget* view) {
  const QString filter = QStringLiteral("CSV Files (*.csv);;%1 (*)").arg(xlate_qstring("ids_allfiles"));
  QFileDialog dialog(view, QString(), QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

void QtSegmentExportHost::ShowError(QWidget* view, const QString& text) { ShowMessageBox(view, text, MessageIcon::Error); }

std::vector<std::optional<QString>> SegmentValueTexts(const Mobj& object, bool lengths) {
  const int decimals = std::clamp(int(object.Settings().defaults.Decimal), 0, 6);
  const double angleFactor = AngleFactor(object.Settings().units.AngleUnit);
  const int count = lengths ? object.GetSegmentCount() : object.GetVertexAngleCount();
  std::vector<std::optional<QString>> texts;
  texts.reserve(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    double v = 0;
    const bool has = lengths ? object.GetSegmentLength(i, v) : object.GetVertexAngle(i, &v);
    if (!has) {
      texts.emplace_back();
      continue;
    }
    // Machine-readable: the C locale's point, whatever the user's separator.
    texts.emplace_back(QString::number(lengths ? v : v * angleFactor, 'f', decimals));
  }
  return texts;
}

QString JoinSegmentValues(const std::vector<std::optional<QString>>& texts) {
  QStringList present;
  for (const std::optional<QString>& t : texts) {
    if (t) present << *t;
  }
  return present.join(QLatin1Char(','));
}

bool ExportObjectValues(const Mobj& object, bool lengths, int destination, SegmentExportHost& host) {
  if (destination != 0 && destination != 1) return true;
  const QString joined = JoinSegmentValues(SegmentValueTexts(object, lengths));
  if (joined.isEmpty()) return true;
  const CLayerContainer* container = object.Container();
  QWidget* view = container != nullptr ? container->view : nullptr;
  if (destination == 0) {
    host.SetClipboardText(view, joined);
    return true;
  }
  const std::optional<QString> path = host.AskCsvPath(view);
  if (!path) return true;
  const QByteArray bytes = joined.toUtf8();
  try {
    rastio::WriteFileAtomically(path->toStdString(),
                                rastio::ByteView(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
  } catch (const std::exception& e) {
    host.ShowError(view, QStringLiteral("%1\n%2").arg(*path, QString::fromUtf8(e.what())));
    return false;
  }
  return true;
}

}  // namespace kestrix
