/*
 * Ties the preferences sheet, the about box and the update package to the main window. The
 * constructor fills misc_, the bundle of values and callbacks through which the miscellaneous page
 * reads and changes program state, and then hooks the window's commands, the camera pane and the
 * posted setup event to the methods below. The callbacks look up the frame, pane and live window
 * when they run, because these can be absent or change. OpenPreferences refreshes the values that
 * may have gone stale and assembles the pages anew for each opening. Both the about box and the
 * setup event end in InstallUpdate.
 */
#include "edf_view.h"
#include "shell_dialogs.h"

#include "capture/capture_profile.h"
#include "capture/record_pages.h"
#include "capture/autoastro_page.h"
#include "capture/quick_save_page.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>

#include "about_box.h"
#include "app.h"
#include "app_paths.h"
#include "camera/camera_pane.h"
#include "command_routing.h"
#include "error_boxes.h"
#include "frame_live_commands.h"
#include "measurement_notify.h"
#include "overlay_pages.h"
#include "preference_pages.h"
#include "program_metadata_store.h"
#include "update_package.h"
#include "updater/patchwell_client.h"
#include "updater/settings_record_store.h"
#include "updater/updater_settings.h"
#include "visual_style.h"
#include "win/hresult.h"
#include "xlate.h"

namespace kestrix {
namespace {

// The update record and setups belong to the program, whatever the brand.
constexpr char kUpdaterProduct[] = "Kestrix";

Edition EditionOf(const AppState& state) {
  return state.branding.astro_edition ? Edition::kAstronomy : Edition::kStandard;
}

AboutBranding AboutBrandingOf(const Branding& b) {
  AboutBranding a;
  a.app = b.product.toStdString();
  a.appdisplay = b.product_display.toStdString();
  a.company = b.company.toStdString();
  a.url = b.url.toStdString();
  a.display = b.url_display.toStdString();
  a.tel = b.telephone.toStdString();
  a.email = b.email.toStdString();
  a.apptmr = b.product_trademark.toStdString();
  a.companytmr = b.company_trademark.toStdString();
  a.show_app_display = b.show_display_on_main_window;
  a.show_company = b.show_company_on_main_window;
  return a;
}

// No table counts as not in use, and so does a table that is present but inactive.
bool NosepieceInUse(const MeasurementState& measure) {
  return measure.nosepiece.table && measure.nosepiece.table->IsActive();
}

}  // namespace

std::unique_ptr<updater::PatchwellClient> StartProgramUpdater(const QSettings& system, const std::string& version,
                                                              const std::string& source) {
  auto log = std::make_shared<updater::UpdateLog>();
  log->Open(updater::UpdateLogPath(kUpdaterProduct));
  // The log is moved into the client, so `log` is null after this statement and has to be opened
  // before it.
  auto client = std::make_unique<updater::PatchwellClient>(
      updater::LoadUpdaterConfig(system, kUpdaterProduct, version),
      std::make_shared<updater::SettingsRecordStore>(kUpdaterProduct), std::move(log));
  // Init comes before Update, so the check of `source` runs on an initialised client.
  client->Init();
  client->Update(source);
  return client;
}

// `state.profile` must be set by now, since it is dereferenced here. The metadata store is shared
// with the program when there is one; otherwise one is loaded for this object. The measurement
// cursor is bound to the defaults themselves, so an edit on the page changes them directly.
ShellDialogs::ShellDialogs(AppState& state, updater::PatchwellClient* updater)
    : state_(state), updater_(updater),
      metadata_(state.metadata ? state.metadata : LoadProgramMetadataStore(state.branding.astro_edition, *state.profile)),
      misc_(EditionOf(state), *state.profile, state.settings, state.measure.defaults.Cursor) {
  misc_.nosepieceInUse = NosepieceInUse(state.measure);
  // The sections the branding hides by default, as the camera pane hides them.
  misc_.hiddenCameraSections = state.branding.camera_sections;
  misc_.recentFiles = state.recent_files.get();
  // Without a capture profile at construction, both quick-save callbacks stay empty. The lambdas
  // hold the plain pointer, so the profile has to live as long as they can be called.
  if (CaptureProfile* capture = state.capture_profile.get()) {
    misc_.quickSaveType = [capture] { return capture->QuickSaveType(); };
    misc_.setQuickSaveType = [capture](const std::string& ext) { capture->SetQuickSaveType(ext); };
  }
  misc_.languages = xlate_list();
  misc_.opencl = ProcessingLibraryOpencl();
  misc_.currentUIStyle = [this] { return state_.ui_style; };
  // Stores what SetUIStyle returns, not the style that was asked for.
  misc_.setUIStyle = [this](int style) { state_.ui_style = SetUIStyle(style, *state_.profile); };
  misc_.mainWindow = [this]() -> QWidget* { return state_.main_frame.get(); };
  // A new inset size goes to the live focus-stacking view, while there is one.
  misc_.liveFocusStackView = []() -> QObject* { return CurrentLiveEdfView(); };
  // Answers the widget inside the dock, the dock itself while it has no widget, or null without a
  // frame or pane. Callers pass the result through qobject_cast, which turns null or an object of
  // another type into null.
  misc_.cameraPanel = [this]() -> QObject* {
    QDockWidget* pane = state_.main_frame ? state_.main_frame->Pane(kCameraPane) : nullptr;
    return pane && pane->widget() ? pane->widget() : pane;
  };
  misc_.refreshImageViews = [this] {
    if (state_.image_views) RefreshImageViews(*state_.image_views);
  };
  // The current live window takes the new live interpolation and shows its
  // temperature in the new unit.
  const auto currentLive = [this]() -> LiveFrameOps* {
    // Looked up on each call and not kept, so a live window that has closed or been replaced is
    // not used.
    FrameLiveCommands* commands = state_.main_frame ? FrameLiveCommands::Of(state_.main_frame.get()) : nullptr;
    return commands ? commands->CurrentCameraView() : nullptr;
  };
  // Copies `currentLive`, because that local ends with the constructor while this callback stays
  // in misc_. The result is false without a live window.
  misc_.putVideoInterpolation = [currentLive](int interpolation) {
    LiveFrameOps* live = currentLive();
    return live != nullptr && live->PutVideoInterpolation(interpolation);
  };
  misc_.temperatureUnitChanged = [this, currentLive] {
    if (LiveFrameOps* live = currentLive()) live->ShowTemperature();
    // The cooling group's target follows the unit too.
    if (auto* pane = qobject_cast<camera::CCameraPane*>(misc_.cameraPanel())) pane->OnTemperatureUnitChanged();
  };
  // Without a main frame nothing is hooked, so the frame must exist before this object is built;
  // the callbacks above do without it and test for it themselves.
  if (state_.main_frame) {
    CMainFrame* frame = state_.main_frame.get();
    HandleCommand(frame, kPreferencesCommand, this, [this] { OpenPreferences(PrefsPage::QuickSave); });
    HandleCommand(frame, kGridSettingsCommand, this, [this] { OpenPreferences(PrefsPage::Grid); });
    connect(frame, &CMainFrame::AboutRequested, this, &ShellDialogs::ShowAbout);
    // The camera pane's Preferences entry opens the sheet on its miscellaneous page.
    if (auto* pane = qobject_cast<camera::CCameraPane*>(misc_.cameraPanel()))
      pane->SetOpenPreferences([self = QPointer<ShellDialogs>(this)](int, int) {
        // The QPointer becomes null when this object is destroyed, so a callback the pane still
        // holds then does nothing. The two integers it is given are not used.
        if (self) self->OpenMiscPreferences();
      });
    // Lets eventFilter see the events posted to the frame, EventRunSetup among them.
    frame->installEventFilter(this);
  }
}

ShellDialogs::~ShellDialogs() {
  // The frame may already be gone, hence the test. Otherwise the filter comes off before the
  // members it relies on are destroyed.
  if (state_.main_frame) state_.main_frame->removeEventFilter(this);
}

void ShellDialogs::OpenPreferences(PrefsPage page) {
  const Edition edition = EditionOf(state_);
  // The nosepiece dialog may have changed the table since the last opening.
  misc_.nosepieceInUse = NosepieceInUse(state_.measure);
  // Asked again at each opening, so a splash file added or removed while the program runs is
  // noticed.
  misc_.splashExists = QFileInfo::exists(GetModuleDataFilePath(QCoreApplication::applicationDirPath(),
                                                               QString::fromLatin1(kSplashFileName)));
  // Gathers references into the program state and a pointer to misc_, so the pages work on the
  // live objects and not on a snapshot.
  const PreferenceServices services{edition,           *state_.profile,   *metadata_, state_.file_formats,
                                    state_.raw_save_options, EngineMarkerSwitch(),
                                    [this]() -> QObject* { return CurrentLiveWindow(state_.main_frame.get()); },
                                    &misc_};
  // The capture pages below are added to this local registry; adding them to `more_pages` itself
  // would add them once more at every opening.
  PageRegistry pages = state_.more_pages;
  if (CaptureProfile* capture = state_.capture_profile.get()) {
    const SystemErrorBox system_error = ShowErrnoErrorBox;
    AddRecordPages(pages, *capture, system_error);
    AddQuickSavePage(pages, *capture, system_error);
    // The astro page lists the types of the live camera's capture format.
    AddAutoastroPage(pages, *capture, [this] {
      // The format is asked for when the page calls back. Without a camera pane it is 0.
      auto* pane = qobject_cast<camera::CCameraPane*>(misc_.cameraPanel());
      return pane ? pane->GetCaptureFormat() : 0;
    }, system_error);
  }
  RunPreferences(state_.main_frame.get(), services, page, pages);
}

void ShellDialogs::ShowAbout() {
  AboutInputs inputs = ProgramAboutInputs(AboutBrandingOf(state_.branding), state_.branding.version.toStdString(),
                                          xlate_current());
  // Without an updater both callbacks stay empty, so the about box has no version to ask for and
  // nothing to install.
  if (updater_) {
    // A callback and not a fixed string, so an update that becomes ready later is seen when the
    // box asks.
    inputs.readyUpdateVersion = [this] { return updater_->GetInfo().version; };
    inputs.installUpdate = [this](QWidget* parent) { InstallUpdate(parent); };
  }
  // The box lives on the stack and exec() returns after it closes, so the callbacks that capture
  // `this` are not used beyond this method.
  CAboutDlg about(std::move(inputs), state_.main_frame.get());
  about.exec();
}

// A null updater gives false without touching the package dialog.
bool ShellDialogs::InstallUpdate(QWidget* parent) { return updater_ && ShowUpdatePackage(parent, *updater_); }

// Takes the setup event when it is sent to the main frame; other events go on to the base class.
bool ShellDialogs::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == EventRunSetup && watched == state_.main_frame.get()) {
    InstallUpdate(state_.main_frame.get());
    // The event counts as handled even when InstallUpdate had nothing to show, so the frame itself
    // does not receive it.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kestrix
