/*
 * Finds the user's template folder, lists the templates in it and copies the shipped ones there.
 * ReportFolder is the common root: listing and installing both go through it, so either one
 * creates the folder as a side effect, and both come back empty-handed when it yields an empty
 * path. Copies go through CopyTemplateFile, which reports failure through errno.
 */
#include "report/report_folder.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include "replace_file.h"
#include "report/report_names.h"

namespace kestrix {

namespace {

// Plain files only: hidden files, folders and links are no templates.
constexpr QDir::Filters kPlainFiles = QDir::Files | QDir::NoSymLinks;

}  // namespace

QString ReportFolder(const UserFilePlace& place) {
  // An empty part must stop here: without a data home the path would start at the root, as
  // "/company/product".
  if (place.data_home.isEmpty() || place.company.isEmpty() || place.product.isEmpty()) return {};
  const QString folder = place.data_home + QLatin1Char('/') + place.company + QLatin1Char('/') + place.product;
  return QDir().mkpath(folder) ? folder : QString();
}

QStringList ListTemplatePaths(const UserFilePlace& place, const QString& pattern) {
  const QString folder = ReportFolder(place);
  if (folder.isEmpty()) return {};
  QStringList paths;
  for (const QString& name : FindAppDataFiles(place.data_home, place.company, place.product, pattern))
    paths << folder + QLatin1Char('/') + name;
  return paths;
}

QStringList ListAllTemplatePaths(const UserFilePlace& place) {
  return ListTemplatePaths(place, QString::fromLatin1(kDocumentPattern)) +
         ListTemplatePaths(place, QString::fromLatin1(kWorkbookPattern));
}

QString ShippedTemplateFolder(const QString& program_dir) { return GetModuleDataFilePath(program_dir, QStringLiteral("mso")); }

bool CopyTemplateFile(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    // A false return must come with a reason, so an errno of 0 gets one.
    if (errno == 0) errno = ENOENT;
    return false;
  }
  const QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) {
    if (errno == 0) errno = EIO;
    return false;
  }
  // Zeroed so that a value found afterwards was set during the replacement. If none was, the
  // earlier value returns, or EIO when that was 0 too.
  const int before = errno;
  errno = 0;
  if (ReplaceFileWith(QFile::encodeName(target).toStdString(), std::string_view(bytes.constData(), size_t(bytes.size()))))
    return true;
  if (errno == 0) errno = before != 0 ? before : EIO;
  return false;
}

int InstallDefaultTemplates(const QString& source, const UserFilePlace& place, const QString& pattern) {
  const QString folder = ReportFolder(place);
  if (folder.isEmpty() || source.isEmpty()) return 0;
  int copied = 0;
  const QDir shipped(source);
  for (const QString& name : shipped.entryList({pattern}, kPlainFiles, QDir::Unsorted)) {
    const std::optional<QString> installed = InstalledTemplateName(name);
    if (!installed) continue;
    // A copy that fails is only left out of the count; the remaining files are still tried.
    if (CopyTemplateFile(shipped.filePath(name), folder + QLatin1Char('/') + *installed)) ++copied;
  }
  return copied;
}

int InstallAllDefaultTemplates(const QString& source, const UserFilePlace& place) {
  return InstallDefaultTemplates(source, place, QString::fromLatin1(kDocumentPattern)) +
         InstallDefaultTemplates(source, place, QString::fromLatin1(kWorkbookPattern));
}

void SeedReportTemplates(const QString& program_dir, const UserFilePlace& place) {
  // One template of either kind is enough to skip seeding, so a default the user deleted does not
  // come back while another remains.
  if (!ListAllTemplatePaths(place).isEmpty()) return;
  InstallAllDefaultTemplates(ShippedTemplateFolder(program_dir), place);
}

}  // namespace kestrix
