// The miscellaneous page of the preferences sheet: one options tree (control 1187)
// gathering settings that belong to many parts of the program. Most values go to the
// profile while the page saves (leaving the page saves too, so Cancel afterwards does
// not take them back); program-wide values are updated beside the profile and the
// parts that show them are told. User-interface thread only.
#pragma once

#include <QEvent>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "misc_choices.h"
#include "settings_table.h"

class CTreeOptionsCtrl;
class ProfileStore;
class QTreeWidgetItem;
struct XlateLanguage;

namespace kestrix {

class RecentFileListEx;

// Posted to the camera panel once when any of its section switches changed.
inline constexpr QEvent::Type EventCameraSectionsChanged = QEvent::Type(1524);
// Sent to every descendant of the main window after the cross cursor changed.
inline constexpr QEvent::Type EventCrossCursorChanged = QEvent::Type(1136);
// Posted to a live focus-stacking view: re-read its stacking size.
inline constexpr QEvent::Type EventFocusStackSize = QEvent::Type(1934);

enum class MiscOnly { kBoth, kStandard, kAstronomy };

// One section of the camera panel that the page can switch on or off.
struct CameraSectionRow {
  const char* key;
  int number;  // "CameraSidebar" / number
  MiscOnly only;
};
// Creation order of the section switches.
extern const CameraSectionRow kCameraSectionRows[39];

// The OpenCL state the page shows; from the processing library in the program.
struct OpenclSource {
  std::function<bool()> available;
  std::function<bool()> inUse;
  std::function<std::vector<OpenclChoice>()> devices;
};
OpenclSource ProcessingLibraryOpencl();

// What the page reads and tells; all owned by the program and outliving the page.
// Empty functions stand for parts of the program that are not there (nothing to tell).
struct MiscPageServices {
  MiscPageServices(Edition edition, ProfileStore& profile, StartupSettings& settings, int& measurementCursorType)
      : edition(edition), profile(profile), settings(settings), measurementCursorType(measurementCursorType) {}
  Edition edition;
  ProfileStore& profile;
  StartupSettings& settings;        // the program-wide values read at start-up
  int& measurementCursorType;       // 0..3, written back with the measurement defaults
  RecentFileListEx* recentFiles = nullptr;
  bool splashExists = false;
  bool nosepieceInUse = false;
  std::vector<int> hiddenCameraSections;  // default 0 instead of 1
  const XlateLanguage* languages = nullptr;
  OpenclSource opencl;
  std::function<std::string()> quickSaveType;
  std::function<void(const std::string&)> setQuickSaveType;
  std::function<int()> currentUIStyle;
  std::function<void(int)> setUIStyle;  // the program's style switch (stores "UIStyle")
  std::function<QObject*()> cameraPanel;
  std::function<QWidget*()> mainWindow;
  std::function<QObject*()> liveFocusStackView;
  std::function<void()> refreshImageViews;
  // The current video frame's engine takes the new live interpolation; false: no frame.
  std::function<bool(int)> putVideoInterpolation;
  // Status-bar temperature of the live frame and the cooling dialog redraw in the new unit.
  std::function<void()> temperatureUnitChanged;
};

class CMiscPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTreeId = 1187;

  CMiscPage(MiscPageServices& services, QWidget* parent = nullptr);
  ~CMiscPage() override;

  // Builds the tree on the first call, then loads (save false) or saves the values.
  // Saving answers false when a number is out of range (the message was shown; the
  // values after that step are not saved).
  bool DoDataExchange(bool save);
  // Leaving the page: ends the edit in progress and saves.
  bool OnKillActive();
  bool OnApply();

  CTreeOptionsCtrl* Tree() const { return tree_; }
  bool Built() const { return built_; }
 signals:
  void Modified();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Items;
  void BuildTree();
  void ExchangeChoices(bool save);
  bool ExchangeNumbers(bool save);
  void ExchangeSwitches(bool save);
  void SaveProgramValues();

  MiscPageServices& s_;
  CTreeOptionsCtrl* tree_;
  bool built_ = false;
  std::unique_ptr<Items> items_;
  std::vector<LanguageChoice> languages_;
  std::vector<OpenclChoice> openclDevices_;
  bool openclListed_ = false;

  // The page's own values.
  int splash_ = 1, focusNew_ = 1, remindSave_ = 1, screenSaver_ = 1, triggerSeqNew_ = 0;
  int clearRecent_ = 0, saveDirectory_ = 1;
  std::string languageName_ = "auto";
};

}  // namespace kestrix
