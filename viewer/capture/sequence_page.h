#pragma once
// The "Sequence" page of the trigger sheet: the open camera's current sequence
// of exposure, gain and delay rows, its mode (off, run by the program, run by
// the camera's hardware sequencer) and the named presets. The page edits a copy
// in its list; the frame's mode and sequence change only on Apply.

#include <QDialog>
#include <QString>
#include <QTableWidget>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "capture/sequencer_presets.h"
#include "foundation/name_dlg.h"
#include "foundation/resizable_dialog.h"
#include "shell/camera_calls.h"

class ProfileStore;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;
class CMFCEditWithReturn;

namespace kestrix {

enum SequencerMode : int32_t { kSequencerOff = 0, kSequencerProgram = 1, kSequencerHardware = 2 };

// Camera options of the hardware sequencer.
inline constexpr uint32_t kOptionSequencer = 51;
inline constexpr uint32_t kOptionSequencerRows = 52;
inline constexpr uint32_t kOptionSequencerExposure = 0x1000000;  // + row
inline constexpr uint32_t kOptionSequencerGain = 0x2000000;      // + row

// Preset menu commands.
inline constexpr int kSequenceSaveCommand = 30398;
inline constexpr int kSequenceManageCommand = 30399;
inline constexpr int kSequencePresetCommand = 30400;  // + preset index

// A delay as the list shows it: "" for none, "250ms", "2s", "1s750ms".
QString FormatSequencerDelay(uint32_t milliseconds);
// A preset's name as a menu item: '&' doubled, so it is no mnemonic.
QString PresetMenuText(const QString& name);
// Whether a cell is drawn in the grey text colour (columns counted from 0; the
// delay is column 3 when gain is shown).
bool SequenceCellGrey(int row, int column, int32_t mode);
// The option writes that hand a sequence to a hardware sequencer: on or off,
// and in hardware mode the row count and rows 1..n-1, a 0 exposure or gain
// taking the nearest earlier nonzero one. Row 0 is the camera's own setting.
std::vector<std::pair<uint32_t, int32_t>> HardwareSequencerWrites(int32_t mode, const std::vector<SequencerStep>& rows,
                                                                  bool withGain);

// The delay dialog's two fields: seconds (fractions allowed) and whole
// milliseconds, an empty field 0. `badField` is the id of the field that holds
// no number (0 when both do).
struct DelayEntry {
  uint32_t delay = 0;
  int badField = 0;
};
DelayEntry ReadDelayFields(const QString& seconds, const QString& milliseconds);

// What the page asks outside itself; an unset member opens the program's own
// dialog (delay, name, manager). Entry dialogs answer nothing when cancelled.
struct SequencePageServices {
  // The camera pane's exposure entry (minimum, maximum, current; microseconds).
  std::function<std::optional<uint32_t>(uint32_t, uint32_t, uint32_t)> askExposureTime;
  std::function<std::optional<uint16_t>(uint16_t, uint16_t, uint16_t)> askGain;
  std::function<std::optional<uint32_t>()> askDelay;
  // A new preset's name, unlike every name of the list.
  std::function<std::optional<QString>(const std::vector<SequencerPreset>&)> askName;
  // The manager over the stored presets; true when it wrote them.
  std::function<bool()> managePresets;
  // The camera pane's trigger dialog learns the row count.
  std::function<void(uint32_t)> updateSequenceCount;
};

// The frame's sequencer, which the page edits.
struct SequencerSetup {
  int32_t mode = kSequencerOff;
  SequencerPreset current;
  // The camera answers option 51: it has a hardware sequencer.
  bool hardware = false;
  QString modelName;
};

// The rows list: grey cells follow the mode.
class CMFCListCtrlSequence : public QTableWidget {
  Q_OBJECT
 public:
  explicit CMFCListCtrlSequence(QWidget* parent = nullptr);
  void Recolour(int32_t mode);
  QColor GreyText() const;
};

class CSequencePage : public QWidget {
  Q_OBJECT
 public:
  CSequencePage(CameraCalls* camera, SequencerSetup* setup, ProfileStore& profile, SequencePageServices services,
                QWidget* parent = nullptr);

  // Shows a preset's rows in the list (also a preset chosen from the menu).
  void ShowPreset(const SequencerPreset& preset);
  // The count from the number edit; `fromReturn` shows why a text is refused.
  void OnCountEntered(bool fromReturn);
  void SetRowCount(uint32_t count);
  // A double-click on a cell.
  void OnCellEdit(int row, int column);
  // The rows as the list holds them; none (after a message) when a row is bad.
  std::optional<std::vector<SequencerStep>> CollectRows(bool allowEmpty);
  // Apply; false keeps the page.
  bool OnApply();
  // The preset menu, built anew each time it opens.
  void BuildPresetMenu(QMenu* menu) const;
  void OnPresetCommand(int command);

  bool IsModified() const { return modified_; }
  int32_t SelectedMode() const;
  const std::vector<SequencerPreset>& Presets() const { return presets_; }
  CMFCListCtrlSequence* List() const { return list_; }
  int DelayColumn() const { return gain_ ? 3 : 2; }

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ShowRowTexts(int row);
  void SizeColumns();
  void SetModified() { modified_ = true; }
  bool ExposureRange(uint32_t* minimum, uint32_t* maximum) const;
  void SavePreset();
  void WriteNamedPresets();

  CameraCalls* camera_;
  SequencerSetup* setup_;
  ProfileStore& profile_;
  SequencePageServices services_;
  bool gain_ = false;
  bool modified_ = false;
  std::vector<int> columnPercent_;  // each column's share of the list's width
  bool columnsSized_ = false;       // shared out at the list's first shown size
  std::vector<uint32_t> exposures_;
  std::vector<uint32_t> delays_;
  std::vector<SequencerPreset> presets_;
  QComboBox* mode_;
  CMFCListCtrlSequence* list_;
  CMFCEditWithReturn* count_;
  QSpinBox* spin_;
  QToolButton* preset_;
};

// "Delay": seconds and milliseconds; `delay` holds the accepted total.
class CDelayDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CDelayDlg(QWidget* parent = nullptr);
  void accept() override;
  uint32_t delay = 0;
  QLineEdit* Seconds() const { return seconds_; }
  QLineEdit* Milliseconds() const { return milliseconds_; }

 private:
  QLineEdit* seconds_;
  QLineEdit* milliseconds_;
};

// A preset name unlike the others of the list (its own name excepted).
class CSequenceNameDlg : public CNameDlg {
  Q_OBJECT
 public:
  CSequenceNameDlg(const QString& name, const std::vector<SequencerPreset>& presets, QWidget* parent = nullptr);

 protected:
  void OnOK() override;

 private:
  QString opened_;
  const std::vector<SequencerPreset>& presets_;
};

// Renames and removes stored presets on its own copy; OK writes the copy.
class CSequenceManDlg : public CResizableDialog {
  Q_OBJECT
 public:
  explicit CSequenceManDlg(ProfileStore& profile, QWidget* parent = nullptr);
  void OnRename();
  void OnRemove();
  void accept() override;
  // The rename's name dialog; unset: CSequenceNameDlg.
  std::function<std::optional<QString>(const QString&, const std::vector<SequencerPreset>&)> askName;
  const std::vector<SequencerPreset>& Copy() const { return presets_; }
  QTableWidget* List() const { return list_; }
  QPushButton* RenameButton() const { return rename_; }
  QPushButton* RemoveButton() const { return remove_; }

 private:
  void Refresh();
  void UpdateButtons();
  int SelectedRow() const;

  ProfileStore& profile_;
  std::vector<SequencerPreset> presets_;
  QTableWidget* list_;
  QPushButton* rename_;
  QPushButton* remove_;
};

}  // namespace kestrix
