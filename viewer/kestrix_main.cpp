// Kestrix: the desktop program. Start-up runs in the application object; a fatal
// start-up failure is shown and ends the program with its exit code.
#include <QDir>
#include <QStyleFactory>

#include <unistd.h>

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

  // The branding names the company and product the settings live under; it is read
  // first with the defaults, and the settings are opened under the names it gives.
  kestrix::AppEnvironment env;
  env.program_dir = QCoreApplication::applicationDirPath();
  env.physical_memory_mib = PhysicalMemoryMib();
  env.locale = QLocale::system();
  env.arguments = QCoreApplication::arguments();
  env.temp_root = QDir::tempPath();
  kestrix::SystemProfileStore system(QStringLiteral("Halvane"), QStringLiteral("Kestrix"));
  QSettingsProfileStore profile(QStringLiteral("Halvane"), QStringLiteral("Kestrix"));
  env.system = &system;
  env.profile = &profile;

  const kestrix::StartupResult result = app.InitInstance(env);
  if (!result.proceed) {
    if (!result.message.isEmpty()) ShowMessageBox(nullptr, result.message, MessageIcon::Error);
    return result.exit_code;
  }
  app.State().main_frame->show();
  const int code = QApplication::exec();
  kestrix::RunShutdown(profile, &app.State());
  profile.Sync();
  return code;
}
