// The nosepiece window's rules: the serial-port box with the system's serial ports by
// name (the stored port kept as typed when the system does not have it), the number of
// objectives and the names they may take.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "name_dlg.h"
#include "objective_turret.h"
#include "resizable_dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kestrix {

// The names of the system's serial ports, in name order. Tests put a scripted list in
// place of the system's; an empty function restores the system's.
QStringList SerialPortNames();
void SetSerialPortLister(std::function<QStringList()> lister);

// Fills `box` with the serial ports and selects `com` (letter case aside); a stored
// port the system lacks is appended and selected, so that it is kept as typed.
void FillNosePortBox(QComboBox& box, const QString& com);

// The port to store: the selected port, or the text typed in the box.
QString NosePortText(const QComboBox& box);

inline constexpr int kMinNoseSlots = 2;
inline constexpr int kMaxNoseSlots = 9;

// The number of objectives typed in the slot field, or the message that refuses it
// (not a whole number, or outside 2..9).
struct SlotCount {
  int count = 0;
  QString refusal;
};
SlotCount ReadSlotCount(const QString& typed);

// Shortens the objectives to `count` or appends uncalibrated ones; when the number
// changed, every objective without a name is named "#slot".
void ResizeObjectives(NosepieceTable& table, int count);

// The name objective `index` may take: the typed text without trailing white space, at
// most 127 characters; empty is allowed. Nothing when another objective has exactly
// that name or `magnification_exists` knows it.
std::optional<QString> AcceptObjectiveName(const NosepieceTable& table, size_t index, const QString& typed,
                                           const std::function<bool(const QString&)>& magnification_exists);

struct MeasurementState;

// Renames objective `index` of the working table: a name another objective or a
// magnification entry has is refused and the dialog stays open.
class CNoseNameDlg : public CNameDlg {
  Q_OBJECT
 public:
  CNoseNameDlg(NosepieceTable& table, size_t index, std::function<bool(const QString&)> magnification_exists,
               QWidget* parent = nullptr);

 protected:
  void OnOK() override;

 private:
  NosepieceTable& table_;
  size_t index_;
  std::function<bool(const QString&)> magnification_exists_;
};

// The "Nosepieces" window: vendor, type, port and number of objectives of a working copy
// of the nosepiece table, the objectives' names and calibrations. Modeless; OK makes the
// copy the live table, Cancel drops it.
class CNoseDlg : public CResizableDialog {
  Q_OBJECT
 public:
  // `vendors`: the enabled vendors' tags and display names, in list order.
  CNoseDlg(MeasurementState& state, std::vector<std::pair<std::string, QString>> vendors,
           std::function<bool(const QString&)> magnification_exists, QWidget* parent = nullptr);

  // A live view is there to calibrate on; none without the seam.
  std::function<bool()> live_view_active;
  // Opens the calibration of objective `index` in `table` (the measurement state's
  // hook unless replaced); the table is the dialog's own copy.
  std::function<void(int index, NosepieceTable& table)> open_calibrate;
  // Runs the rename dialog; tests script it.
  std::function<int(CNoseNameDlg& dialog)> run_name_dialog;

  void OnSlotCountChanged();
  void OnRename();
  void OnCalibrate();
  void UpdateButtons();
  // Objective `index` was calibrated: its row shows the new resolution.
  void ObjectiveCalibrated(int index);
  void accept() override;

  const NosepieceTable& WorkingTable() const { return working_; }
  QComboBox* Vendors() const { return vendors_; }
  QComboBox* Types() const { return types_; }
  QComboBox* Ports() const { return ports_; }
  QLineEdit* Slots() const { return slots_; }
  QTreeWidget* Objectives() const { return list_; }
  QPushButton* RenameButton() const { return rename_; }
  QPushButton* CalibrateButton() const { return calibrate_; }

 private:
  QString ResolutionText(int index) const;
  int SelectedRow() const;

  MeasurementState& state_;
  NosepieceTable working_;
  std::function<bool(const QString&)> magnification_exists_;
  bool initialised_ = false;
  QComboBox* vendors_;
  QComboBox* types_;
  QComboBox* ports_;
  QLineEdit* slots_;
  QTreeWidget* list_;
  QPushButton* rename_;
  QPushButton* calibrate_;
};

}  // namespace kestrix
