/*
 * Formats an object's values once, as optional decimal texts, and sends them on by destination
 * number, so the clipboard, the CSV file and the workbook show the same rounded digits. A value
 * that does not exist stays in the list as an empty entry: joining drops it, while the workbook
 * uses the entry's index as its row. Both file destinations write through one helper that turns an
 * exception into an error box and a false result. Dialogs, clipboard and opening go through the
 * host passed in.
 */
#include "segment_export.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <algorithm>
#include <exception>

#include "layer_container.h"
#include "measurement_module.h"
#include "message_box_sink.h"
#include "mobj.h"
#include "office/xlsx_workbook.h"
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
  // A name typed without a suffix, such as "lengths", comes back as "lengths.csv".
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

void QtSegmentExportHost::ShowError(QWidget* view, const QString& text) { ShowMessageBox(view, text, MessageIcon::Error); }

QString QtSegmentExportHost::WorkbookFolder() {
  return workbook_folder_.isEmpty() ? QDir::tempPath() : workbook_folder_;
}

bool QtSegmentExportHost::OpenWorkbook(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

std::vector<std::optional<QString>> SegmentValueTexts(const Mobj& object, bool lengths) {
  // A setting of 9 gives 6 decimals and one of -1 gives 0.
  const int decimals = std::clamp(int(object.Settings().defaults.Decimal), 0, 6);
  const double angleFactor = AngleFactor(object.Settings().units.AngleUnit);
  const int count = lengths ? object.GetSegmentCount() : object.GetVertexAngleCount();
  std::vector<std::optional<QString>> texts;
  // A negative count would turn into a huge size_t here; the loop below then simply does not run.
  texts.reserve(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    double v = 0;
    const bool has = lengths ? object.GetSegmentLength(i, v) : object.GetVertexAngle(i, &v);
    if (!has) {
      // The empty entry keeps texts[i] tied to index i, which ExportWorkbook relies on for its
      // rows.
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

namespace {

// Replaces `path` with the bytes `make` returns; false, with the error shown naming the
// path, on failure.
template <typename Make>
bool WriteExportFile(const QString& path, Make&& make, QWidget* view, SegmentExportHost& host) {
  try {
    // Built inside the try, so a failure while making the bytes is reported like a failed write.
    // The array must outlive the view passed below.
    const QByteArray bytes = make();
    rastio::WriteFileAtomically(path.toStdString(),
                                rastio::ByteView(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
  } catch (const std::exception& e) {
    // The two-argument arg() substitutes in one pass, so a "%2" within the path stays as it is.
    host.ShowError(view, QStringLiteral("%1\n%2").arg(path, QString::fromUtf8(e.what())));
    return false;
  }
  return true;
}

// Each export is a new workbook: earlier ones may still be open in the spreadsheet.
QString NewWorkbookPath(const QString& folder, bool lengths) {
  const QDir dir(folder);
  const QString stem = lengths ? QStringLiteral("segment-lengths-%1.xlsx") : QStringLiteral("vertex-angles-%1.xlsx");
  // Takes the lowest free number: with 1 and 3 present it returns 2. In a folder that does not
  // exist it returns 1, and the write then reports the error.
  for (int n = 1;; ++n) {
    const QString path = dir.filePath(stem.arg(n));
    if (!QFileInfo::exists(path)) return path;
  }
}

bool ExportWorkbook(const std::vector<std::optional<QString>>& texts, bool lengths, QWidget* view,
                    SegmentExportHost& host) {
  office::XlsxWorkbook book;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i]) continue;
    // The number the text shows, so the cell equals the CSV's field.
    bool parsed = false;
    const double value = texts[i]->toDouble(&parsed);
    // A text that does not parse, or a number the workbook refuses, is still kept as a text cell.
    if (!parsed || !book.SetNumber(int(i), 0, value)) book.SetText(int(i), 0, *texts[i]);
  }
  const QString path = NewWorkbookPath(host.WorkbookFolder(), lengths);
  if (!WriteExportFile(path, [&] { return book.Package(); }, view, host)) return false;
  // With no spreadsheet application there is nothing more to do.
  host.OpenWorkbook(path);
  return true;
}

}  // namespace

bool ExportObjectValues(const Mobj& object, bool lengths, int destination, SegmentExportHost& host) {
  // An unknown destination counts as nothing to do, not as a failure.
  if (destination < 0 || destination > 2) return true;
  const std::vector<std::optional<QString>> texts = SegmentValueTexts(object, lengths);
  const CLayerContainer* container = object.Container();
  QWidget* view = container != nullptr ? container->view : nullptr;
  if (destination == 2) {
    // Override cursors stack, so this needs its matching restore below on every path.
    if (qGuiApp != nullptr) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = ExportWorkbook(texts, lengths, view, host);
    if (qGuiApp != nullptr) QGuiApplication::restoreOverrideCursor();
    return written;
  }
  const QString joined = JoinSegmentValues(texts);
  // Also true when the list has entries but none holds a value. Checked before the dialog, so the
  // user is not asked for a file that would be empty.
  if (joined.isEmpty()) return true;
  if (destination == 0) {
    host.SetClipboardText(view, joined);
    return true;
  }
  const std::optional<QString> path = host.AskCsvPath(view);
  // Cancelling is not a failure; false is kept for a write that went wrong.
  if (!path) return true;
  return WriteExportFile(*path, [&] { return joined.toUtf8(); }, view, host);
}

}  // namespace kestrix
