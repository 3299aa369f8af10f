// The application object and its start-up. Start-up runs its steps in order and
// answers whether the program goes on or ends (with the exit code and the message
// to show), so tests run it in-process; `main` shows the message and exits.
#pragma once

#include "capture/capture_profile.h"
#include "capture/save_workers.h"
#include <QApplication>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_input_filter.h"
#include "app_toolbar_sources.h"
#include "auto_save_path.h"
#include "bar_state.h"
#include "branding.h"
#include "calibration_files.h"
#include "capture_engine_start.h"
#include "image_settings.h"
#include "drop_target.h"
#include "main_frame_open.h"
#include "open_image_views.h"
#include "library_binding.h"
#include "single_instance.h"
#include "main_frame.h"
#include "option_commands.h"
#include "preferences_sheet.h"
#include "recent_file_list.h"
#include "settings_table.h"
#include "shutdown_hooks.h"
#include "startup_values.h"
#include "temp_folder.h"
#include "view/undo_store.h"
#include "measurement_panes.h"
#include "view_connection.h"
#include "pixwork/pixwork.h"

class ProfileStore;

namespace kestrix {

class MetadataStore;

// Everything start-up reads from outside the program.
struct AppEnvironment {
  QString program_dir;
  // The user's settings, opened under the company and product the branding names
  // (called once, after the branding file is read; the store outlives start-up).
  std::function<ProfileStore*(const QString& company, const QString& product)> open_profile;
  const ProfileStore* system = nullptr;  // machine-wide settings
  BrandingKeys branding_keys;            // what the branding file is checked with
  uint64_t physical_memory_mib = 0;
  QLocale locale;
  QStringList arguments;  // the command line, program name first
  QString temp_root;      // the system's temporary folder; empty: none made
  QString runtime_dir;    // the user's runtime folder; empty: no single-instance rule
  QString data_home;      // where per-user files go; empty: the desktop's data home
  // Starts the outside libraries whose issues bring them (updater, focus stacking,
  // pixwork's operations); empty: none yet.
  std::function<void()> init_outside_libraries;
  // The child frame classes of the other parts of the program; empty: none yet.
  ChildFrameFactory child_frames;
  // Whether the thumbnail strip drags one of its own cells (the frame refuses that drop).
  std::function<bool()> thumbnail_dragging;
  // Gives a template folder without templates the shipped ones (run once the per-user
  // folder is known, outside the astronomy edition); empty: no reports.
  std::function<void(const UserFilePlace& place)> seed_report_templates;
};

struct StartupResult {
  bool proceed = false;
  // A second start that handed its files to the running instance ends with 0 and
  // no message.
  int exit_code = 0;
  QString message;  // shown with the error icon before the end
};

// What start-up establishes for the rest of the program.
struct AppState {
  // Without RunShutdown the open-view list goes before the frame's views, which leave
  // it as they go: it stops being the current list first.
  ~AppState();
  Branding branding;
  MachineSwitches machine;
  QChar decimal_separator = QLatin1Char('.');
  uint64_t image_memory_budget = 0;
  std::optional<OstrelBinding> ostrel;
  std::optional<VarnixBinding> varnix;
  StartupSettings settings;
  std::vector<FileFormat> file_formats;
  int ui_style = 0;
  bool restore_layout = false;  // the saved window layout still fits
  std::vector<QString> texts;  // the process-wide texts, in the order of kProcessTexts
  ProfileStore* profile = nullptr;  // the user's settings, from open_profile
  // The picture commands' settings in that profile; closed when it could not be opened.
  ImageSettings image_settings;
  std::unique_ptr<InstanceTempFolder> temp_folder;  // removed when the state goes
  std::unique_ptr<AppInputFilter> input_filter;  // installed on the application
  std::unique_ptr<QLockFile> instance_lock;  // the first instance's, held until exit
  // The tables the main toolbar shows (before the frame: they outlive it). The files
  // they are kept in are read and written with the calibration dialogs.
  MagnificationTable magnifications;
  // The program's metadata fields, loaded before the main frame: the preferences edit
  // it and every capture reads its published copy.
  std::shared_ptr<MetadataStore> metadata;
  TargetList targets{std::string()};
  // Where the per-user files are, set when start-up reads the calibration files; a
  // start that ended before has none, so shut-down cannot empty the user's table.
  UserFilePlace user_files;
  // The measurement settings: units, defaults, presets, nosepiece (started outside the
  // astronomy edition; before the toolbar, which reads its units and calibration).
  MeasurementState measure;
  // The image views' layer containers (outside the astronomy edition), reached through
  // the view hooks; after the main frame goes, whose views take theirs along.
  std::unique_ptr<MeasurementViews> measure_views;
  // The measurement, layer and property panes' shared parts (the frame holds the docks).
  std::unique_ptr<MeasurementPaneDocks> measure_panes;
  // The grid presets of every view (the ".grid" file), read with the layout commands.
  std::vector<GridPreset> grid_presets;
  // The preferences pages of the parts outside the shell, by page.
  PageRegistry more_pages;
  std::unique_ptr<AppToolbarSources> toolbar_sources;
  // The image views' undo histories, made once at start-up (before the frame, whose
  // undo pane shows them).
  std::unique_ptr<UndoStore> undo_store;
  // The capture engines' sink, to the main frame. Before it, so that a state that goes
  // without the shut-down (a start that failed late, a test) loses the frame, and the
  // live windows' engines with it, before the sink they post through.
  std::unique_ptr<EngineEventSink> engine_sink;
  std::unique_ptr<CMainFrame> main_frame;
  std::unique_ptr<InstanceServer> instance_server;  // after the main frame, which it feeds
  // What shut-down asks of the parts that own threads or lists; each sets its own.
  ShutdownHooks shutdown;
  bool iopt_started = false;  // the save-option defaults are stored at exit
  // The capture devices found at start-up: (id, display name).
  std::vector<std::pair<QString, QString>> devices;
  // The same list with kinds and values, for the device commands.
  std::vector<CaptureDeviceEntry> device_entries;
  // The live views the private drag format may name; each registers itself.
  LiveViewRegistry live_views;
  // The bars as the program made them (before the stored changes): only what differs
  // from this is stored at exit.
  BarLayout loaded_bars;
  // The recent-file list, read at start-up and written back at exit.
  std::unique_ptr<RecentFileListEx> recent_files;
  // The open image views (the current list while the program runs).
  std::unique_ptr<OpenImageViews> image_views;
  // The raw writer's options, as the raw save dialog keeps them.
  RawSaveOptions raw_save_options;
  // Names every automatic and batch save (the capture part's save workers share it).
  std::unique_ptr<AutoSaveNamer> auto_save;
  // The capture pages' folders and naming over the start-up values and auto_save, and
  // the background save threads of time-lapse pictures (stopped first at shut-down).
  std::unique_ptr<CaptureProfile> capture_profile;
  std::unique_ptr<SaveWorkers> save_workers;
  // pixwork's frame feeds (live stitching, live focus stacking), from its start-up.
  PixworkFeeds pixwork_feeds;
};

// The keys of the texts loaded at language set-up.
extern const char* const kProcessTexts[29];

// The machine-wide settings are found before the branding is read (they hold its key),
// so they live under these names whatever the branding says.
inline constexpr char kDefaultCompany[] = "Halvane";
inline constexpr char kDefaultProduct[] = "Kestrix";

// Where an installation may put its own branding keys (root's file; see
// ReadInstalledBrandingKeys). No setting or environment variable moves it.
extern const char kInstalledBrandingKeysPath[];

// The keys branding files are checked with: those of the installed file at
// `installed_path` when it is root's and sound, else the build's own. Nothing the
// user's environment names (settings folders, data folder) can change them.
BrandingKeys ProgramBrandingKeys(const std::string& installed_path = kInstalledBrandingKeysPath);

// The branding file's and the splash picture's names in the data folder.
inline constexpr char kBrandingFileName[] = "kestrix.exml";
inline constexpr char kSplashFileName[] = "kestrix.dis";

// Names the application after the branding's product and gives it the program's
// icon: message boxes take their title from that name, and every top-level window
// without an icon of its own shows that icon.
void ApplyProgramIdentity(const Branding& branding);

StartupResult RunStartup(const AppEnvironment& env, AppState* state);

// Shut-down, in order: the capture save workers end (no limit), the thumbnail loader
// (at most kBrowserLoaderWaitMs), the save-option defaults are stored, the settings
// the preferences may have changed and the window layout are written back, the
// capture engine stops, the magnification table is written (standard edition), the
// recent-file list is emptied when asked, the outside libraries stop, then the main
// frame and this instance's temporary folder go.
void RunShutdown(AppState* state);

// Where the main frame's docking layout and placement are kept between runs.
inline constexpr char kWorkspace[] = "Workspace";
inline constexpr char kWorkspaceState[] = "State";
inline constexpr char kWorkspaceGeometry[] = "Geometry";

// The default window size when no placement is stored.
inline constexpr int kDefaultWidth = 1280;
inline constexpr int kDefaultHeight = 800;

class CApp : public QApplication {
  Q_OBJECT
 public:
  CApp(int& argc, char** argv);
  StartupResult InitInstance(const AppEnvironment& env);
  AppState& State() { return state_; }

 private:
  AppState state_;
};

}  // namespace kestrix
