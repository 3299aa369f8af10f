// Kestrix: the desktop program. Start-up runs in the application object; a fatal
// start-up failure is shown and ends the program with its exit code.
#include <QDir>
#include <QStandardPaths>
#include <QStyleFactory>

#include <unistd.h>

#include <memory>

#include "app.h"
#include "message_box_sink.h"
#include "profile_store_qsettings.h"
#include "system_profile.h"
#include "viewer_globals.h"

namespace {

uint64_t PhysicalMemoryMib() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return (uint64_t(pages) * uint64_t(page_size)) >> 20;
}

}  // namespace

int main(int argc, char** argv) {
  kestrix::CApp app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  ViewerGlobals globals;

  kestrix::AppEnvironment env;
  env.program_dir = QCoreApplication::applicationDirPath();
  env.physical_memory_mib = PhysicalMemoryMib();
  env.locale = QLocale::system();
  env.arguments = QCoreApplication::arguments();
  env.temp_root = QDir::tempPath();
  env.runtime_dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  kestrix::SystemProfileStore system(QString::fromLatin1(kestrix::kDefaultCompany),
                                     QString::fromLatin1(kestrix::kDefaultProduct));
  env.system = &system;
  // The user's settings live under the company and product the branding names.
  std::unique_ptr<QSettingsProfileStore> profile;
  env.open_profile = [&profile](const QString& company, const QString& product) {
    profile = std::make_unique<QSettingsProfileStore>(company, product);
    return profile.get();
  };

  const kestrix::StartupResult result = app.InitInstance(env);
  if (!result.proceed) {
    if (!result.message.isEmpty()) ShowMessageBox(nullptr, result.message, MessageIcon::Error);
    return result.exit_code;
  }
  const int code = QApplication::exec();
  kestrix::RunShutdown(&app.State());
  profile->Sync();
  return code;
}
