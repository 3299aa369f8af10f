/*
 * Turns a template into an opened report. GenerateReport resolves the template path, restores the
 * shipped templates if that file is missing, copies it through CopyTemplate, fills the copy and
 * passes it to OpenReportFile. Failures before the fill travel through errno to ShowLastErrorBox,
 * so errno is cleared ahead of those steps and must not be overwritten on the way out.
 */
#include "report/generate_report.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <cerrno>

#include "error_boxes.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "report/report_fill.h"
#include "report/report_folder.h"
#include "report/report_names.h"
#include "report/wait_cursor.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The copy is made exclusively under a fresh "TMP" name in the instance's own folder,
// so no other file and no other instance's report is ever written over.
QString CopyTemplate(const ReportServices& s, const QString& templatePath, bool workbook) {
  const std::optional<QString> folder = s.makeTempFolder ? s.makeTempFolder() : std::nullopt;
  if (!folder) {
    // A factory that failed without setting errno would otherwise leave the error box with code
    // zero.
    if (errno == 0) errno = ENOENT;
    return {};
  }
  QFile source(templatePath);
  if (!source.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = source.readAll();
  QTemporaryFile copy(*folder + QStringLiteral("/TMPXXXXXX") + (workbook ? QStringLiteral(".xlsx") : QStringLiteral(".docx")));
  // The report outlives this object, whose destructor would otherwise delete the file.
  copy.setAutoRemove(false);
  if (!copy.open()) return {};
  if (copy.write(bytes) != bytes.size() || !copy.flush()) {
    // The code is saved first because removing the partial copy can change errno.
    const int error = errno != 0 ? errno : EIO;
    copy.remove();
    errno = error;
    return {};
  }
  return copy.fileName();
}

}  // namespace

QString ReportTemplatePath(const ReportServices& s, const QString& templateName) {
  const QString folder = ReportFolder(s.place);
  if (folder.isEmpty()) return {};
  QString name;
  if (!templateName.isEmpty()) {
    // Dropping the folder part keeps the result inside the report folder: "../../x.docx" becomes
    // "x.docx".
    name = QFileInfo(templateName).fileName();
  } else {
    const QString setting = s.profile ? QString::fromStdString(s.profile->GetProfileString(
                                            "Settings", "Report", s.place.product.toStdString()))
                                      : s.place.product;
    name = TemplateSettingFileName(setting, s.place.product);
  }
  return name.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

QString GenerateReport(const ReportServices& s, const std::vector<Dib>& pictures, const std::vector<ReportSheet>& sheets,
                       const QString& templateName) {
  errno = 0;
  const QString path = ReportTemplatePath(s, templateName);
  if (path.isEmpty()) {
    if (errno == 0) errno = ENOENT;
    ShowLastErrorBox();
    return {};
  }
  const bool workbook = IsWorkbookTemplate(path);
  // Presence is not tested again after the installation; a template still absent fails when
  // CopyTemplate opens it.
  if (!QFileInfo::exists(path)) {
    InstallAllDefaultTemplates(s.shipped, s.place);
  } else if (QFile probe(path); !probe.open(QIODevice::ReadOnly)) {
    ShowMessageBox(s.owner, xlate_qstring("ids_reportdenied") + QLatin1Char('\n') + path, MessageIcon::Warning);
    return {};
  }
  // Clears what the installation or the probe may have left behind.
  errno = 0;
  const QString copy = CopyTemplate(s, path, workbook);
  if (copy.isEmpty()) {
    ShowLastErrorBox();
    return {};
  }
  {
    // The enclosing block destroys this before the launcher is called.
    WaitCursor wait;
    const UnitSettings units = s.units ? *s.units : UnitSettings{};
    MeasureListLayout factory;
    if (!s.layout) ResetMeasureListLayout(factory, 96);
    const QDateTime now = s.clock ? s.clock() : QDateTime::currentDateTime();
    const office::ReportValues values =
        BuildReportValues(pictures, sheets, units, s.layout ? *s.layout : factory, now, s.locale);
    const bool filled = s.fill ? s.fill(copy, values, workbook) : FillReportPackage(copy, values, workbook);
    if (!filled) {
      ShowSystemErrorBox(kInvalidTemplateCode);
      return {};
    }
  }
  // An empty result here does not mean the copy is gone: it stays on disk when no application
  // takes it.
  return OpenReportFile(s.owner, copy) ? copy : QString();
}

bool OpenReportFile(QWidget* owner, const QString& path) {
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return true;
  ShowMessageBox(owner, xlate_qstring(IsWorkbookTemplate(path) ? "ids_noexcel" : "ids_noword"), MessageIcon::Warning);
  return false;
}

}  // namespace kestrix
