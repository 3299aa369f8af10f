// The program's preferences, about box and updater, tied to the main window: the
// "&Preferences..." command (31107) and the main frame's "&Settings..." (30978) open
// the sheet on their pages, the camera panel opens it on the miscellaneous page, About
// shows the about box, and message 1165 or the about box's install button shows the
// verified update package. User-interface thread only; the object lives while the main
// window does.
#pragma once

#include <QObject>

#include <memory>
#include <string>

#include "misc_page.h"
#include "preferences_sheet.h"

class QSettings;
class ProfileStore;

namespace kestrix {

struct AppState;
class MetadataStore;
namespace updater {
class PatchwellClient;
}

inline constexpr int kPreferencesCommand = 31107;
inline constexpr int kGridSettingsCommand = 30978;
inline constexpr QEvent::Type EventRunSetup = QEvent::Type(1165);

// The program's updater: its configuration from the system settings (group "Updater"),
// the record of the product "Kestrix", the log beside the user's documents; the check
// of `source` starts at once (an empty source or one beginning with "0": none).
std::unique_ptr<updater::PatchwellClient> StartProgramUpdater(const QSettings& system, const std::string& version,
                                                              const std::string& source);

class ShellDialogs : public QObject {
  Q_OBJECT
 public:
  // `updater` may be null (no update client); both outlive this object.
  ShellDialogs(AppState& state, updater::PatchwellClient* updater);
  ~ShellDialogs() override;

  void OpenPreferences(PrefsPage page);
  // The camera panel's preferences command.
  void OpenMiscPreferences() { OpenPreferences(PrefsPage::Misc); }
  void ShowAbout();
  // Verifies the ready update again and shows its package; false when there is none.
  bool InstallUpdate(QWidget* parent);

  MiscPageServices& MiscServices() { return misc_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppState& state_;
  updater::PatchwellClient* updater_;
  std::shared_ptr<MetadataStore> metadata_;
  MiscPageServices misc_;
};

}  // namespace kestrix
