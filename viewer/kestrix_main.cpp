// Kestrix: the desktop program. Start-up runs in the application object; a fatal
// start-up failure is shown and ends the program with its exit code.
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleFactory>

#include <unistd.h>

#include <array>
#include <memory>

#include "app.h"
#include "browse_file_ops_batch.h"
#include "browse_loader.h"
#include "browse/browse_frame.h"
#include "browse/compare_view.h"
#include "browse/thumbnail_strip.h"
#include "histogram_pane_holder.h"
#include "count_auto_dialog.h"
#include "count_result_pane.h"
#include "database/db_commands_shell.h"
#include "database/db_view_commands.h"
#include "manual_count_dialog.h"
#include "edf_engine.h"
#include "error_boxes.h"
#include "image_frames.h"
#include "message_box_sink.h"
#include "pixwork_services.h"
#include "profile_window.h"
#include "profile_store_qsettings.h"
#include "report/report_folder.h"
#include "report/report_hooks.h"
#include "screen_dpi.h"
#include "shell_dialogs.h"
#include "surface_dialog.h"
#include "system_profile.h"
#include "updater/patchwell_client.h"
#include "view/scope_view.h"
#include "view/calibrate_dialog.h"
#include "tab_group_area.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "xlate_qt.h"
#include "viewer_globals.h"

namespace {

uint64_t PhysicalMemoryMib() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return (uint64_t(pages) * uint64_t(page_size)) >> 20;
}

// The count result pane in the main frame's dock (none in the astronomy edition); it
// lets go of a view that goes, and the view's class list goes with it.
void StartCountPane(kestrix::AppState& s) {
  kestrix::CMainFrame* frame = s.main_frame.get();
  kestrix::CountPaneServices services;
  services.profile = s.profile;
  services.global = &s.settings.count;
  services.astronomy = s.branding.astro_edition;
  services.decimals = [] {
    const auto& decimals = kestrix::TheCalibrationSources().decimals;
    return decimals ? decimals() : 2;
  };
  services.separator = [&s] { return s.decimal_separator; };
  services.mainWindowVisible = [frame] { return frame && frame->isVisible(); };
  services.askCsvPath = [](QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilters({QStringLiteral("CSV Files (*.csv)"), xlate_qstring("ids_allfiles") + QStringLiteral(" (*)")});
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                  : QString();
  };
  services.showLastError = [] { kestrix::ShowLastErrorBox(); };
  services.showSystemError = [](uint32_t code) { kestrix::ShowSystemErrorBox(code); };
  QDockWidget* dock = frame ? frame->Pane(kestrix::kCountPane) : nullptr;
  kestrix::CCountResultPane* pane = kestrix::InstallCountPane(dock, std::move(services), kestrix::TheViewServices());
  if (!s.image_views) return;
  QPointer<kestrix::CCountResultPane> guarded = pane;
  s.image_views->AddViewGoneListener([guarded](QWidget* view) {
    if (guarded) guarded->List()->Release(view);
    kestrix::DropViewCountClasses(view);
  });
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
  env.branding_keys = kestrix::ProgramBrandingKeys();
  env.thumbnail_dragging = kestrix::ThumbnailStripDragging;
  // An empty template folder receives the shipped report templates.
  env.seed_report_templates = [program = env.program_dir](const kestrix::UserFilePlace& place) {
    kestrix::SeedReportTemplates(program, place);
  };
  // Image frames, and the comparison frames over their views.
  env.child_frames = [&app, images = kestrix::ImageFrameFactory(&app.State())](const QString& frame_class,
                                                                              int resource) -> QWidget* {
    if (QWidget* browse = kestrix::browse::MakeBrowseFrame(app.State().main_frame.get(), frame_class, resource))
      return browse;
    if (QWidget* compare = kestrix::MakeCompareFrame(app.State().main_frame.get(), frame_class, resource))
      return compare;
    if (QWidget* strip = kestrix::MakeThumbnailFrame(app.State().main_frame.get(), frame_class, resource))
      return strip;
    return images(frame_class, resource);
  };
  // The user's settings live under the company and product the branding names.
  std::unique_ptr<QSettingsProfileStore> profile;
  env.open_profile = [&profile](const QString& company, const QString& product) {
    profile = std::make_unique<QSettingsProfileStore>(company, product);
    return profile.get();
  };

  // The updater and the focus-stacking engine start with the outside libraries and
  // stop with them at exit, the updater first.
  std::unique_ptr<kestrix::updater::PatchwellClient> updater;
  env.init_outside_libraries = [&app, &updater] {
    const QSettings system_settings(QSettings::IniFormat, QSettings::SystemScope,
                                    QString::fromLatin1(kestrix::kDefaultCompany),
                                    QString::fromLatin1(kestrix::kDefaultProduct));
    kestrix::AppState& state = app.State();
    updater = kestrix::StartProgramUpdater(system_settings, state.branding.version.toStdString(),
                                           state.branding.update_source.toStdString());
    kestrix::StartPixwork(state);
    edf_engine_start();
    state.shutdown.release_outside_libraries = [&updater] {
      updater->Shutdown();
      edf_engine_stop();
    };
  };

  const kestrix::StartupResult result = app.InitInstance(env);
  if (!result.proceed) {
    if (!result.message.isEmpty()) ShowMessageBox(nullptr, result.message, MessageIcon::Error);
    return result.exit_code;
  }
  // The folder browser: its metrics at the screen's DPI, its thumbnail cache and the
  // loader thread, which exit stops within the shell's limit.
  {
    kestrix::AppState& state = app.State();
    CacheScreenDpi();
    globals.Browser = BrowserLayout{}.ScaledTo(ScreenDpiY);
    kestrix::browse::BrowserOptions browser;
    browser.cacheFolder = kestrix::browse::DefaultCacheFolder(state.branding.company.toStdString());
    browser.boxes = {globals.Browser.ThumbSize, globals.Browser.ListIconSize};
    browser.decode = kestrix::browse::EditionDecoder(state.branding.astro_edition ? kestrix::Edition::kAstronomy
                                                                                 : kestrix::Edition::kStandard);
    // The switch of the file-format page, read at each listing.
    browser.browsable = [&state](std::string_view extension) {
      return kestrix::browse::IsBrowsableImageType(state, extension);
    };
    if (state.profile) {
      kestrix::browse::InitBrowser(*state.profile, std::move(browser));
      state.shutdown.stop_browser_loader = [&state](int wait_ms) {
        return kestrix::browse::ShutdownBrowser(*state.profile, uint32_t(wait_ms));
      };
    }
    // The folders pane, "&Browse" and the browse frame.
    kestrix::browse::InstallBrowseFrame(state);
  }
  // The line profile window follows the image views and goes with the main frame.
  kestrix::InstallProfileWindow(kestrix::TheViewServices(), &app.State().image_settings, app.State().main_frame.get());
  app.State().shutdown.destroy_profile_window = kestrix::DestroyProfileWindow;
  // The histogram pane fills its dock and follows the image views and live cameras.
  kestrix::InstallHistogramPane(app.State().main_frame.get(), &app.State().image_settings,
                                kestrix::TheViewServices());
  // Surface Plot: the 3D surface dialog over the view, on the view's 24-bit copy, which
  // the view frees after the dialog.
  kestrix::TheViewServices().analysis.surfacePlot = [&app](kestrix::CScopeView* view, const kestrix::Dib& copy) {
    ShowSurfaceDialog(copy, app.State().image_settings, view);
  };
  // The image views' segmentation runs pixwork's engine with the program's settings.
  const kestrix::CountGlobalOptions& counting = app.State().settings.count;
  kestrix::InstallSegmentationHooks(kestrix::TheViewServices(), [&counting] {
    return std::array<int32_t, 4>{counting.scene, counting.os, counting.withholes, counting.border};
  });
  StartCountPane(app.State());
  // The folder browser's stitch and HDR jobs of files end at the main frame.
  kestrix::InstallBrowseJobReceiver(app.State().main_frame.get());
  // The comparison windows follow the image views; the image view's Compare command.
  kestrix::InstallCompareHooks(kestrix::TheViewServices(), app.State().image_views.get());
  if (kestrix::CMainFrame* frame = app.State().main_frame.get()) kestrix::InstallCompareCommand(frame);
  // The thumbnail strip follows the image views and the live window.
  kestrix::InstallThumbnailStripHooks(kestrix::TheViewServices(), app.State().image_views.get());
  // The report commands of the image views and the strip, and the Report page.
  kestrix::InstallReportHooks(app.State(), kestrix::TheViewServices(), env.program_dir);
  // The image database: the "&Database" submenu, and message 1170 posted by start-up.
  // The image views and the strip reach the current database through their hooks.
  if (DbCommands* commands = InstallDatabaseCommands(app.State()))
    InstallDatabaseViewServices(
        kestrix::TheViewServices(), *commands, [&app] { return app.State().settings.db_date_format; },
        [&app]() -> QWidget* { return app.State().main_frame.get(); });
  // The image views' automatic counting window, and the pane's global settings dialog.
  kestrix::InstallCountDialogs(kestrix::TheViewServices(), app.State().profile, app.State().settings.count);
  // Manual counting: the one dialog follows the active image view.
  kestrix::InstallManualCountHooks(kestrix::TheViewServices(), app.State().profile);
  // A picture opened from the command line became active before the pane existed.
  if (kestrix::CMainFrame* frame = app.State().main_frame.get()) {
    const auto& point = kestrix::TheViewServices().counting.pointCountPane;
    if (auto* child = qobject_cast<kestrix::CScopeFrame*>(frame->TabGroups()->ActiveChild()); child && point)
      point(child->View());
  }
  auto dialogs = std::make_unique<kestrix::ShellDialogs>(app.State(), updater.get());
  const int code = QApplication::exec();
  dialogs.reset();
  kestrix::RunShutdown(&app.State());
  profile->Sync();
  return code;
}
