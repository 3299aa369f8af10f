#pragma once
// The method dialog of the classes that take no colour parameters: watershed, Otsu
// dark and Otsu bright. It names the class and carries its colour and options; the
// library segments by the method alone. A modeless tool window of the automatic
// counting dialog: when its window has gone it reports to its owner (queued, so the
// owner's handler runs after the dialog's own), then deletes itself.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

#include "count_class.h"
#include "count_preset_records.h"

class QLineEdit;
class QPushButton;

namespace kestrix {

class CCountAutoDlg;
class CCountPresetMenuButton;

class CCountOtsuDlg : public QDialog {
  Q_OBJECT
 public:
  // `classIndex` -1 makes a new class.
  CCountOtsuDlg(int32_t method, CCountAutoDlg* owner, int32_t classIndex, const QString& category,
                uint32_t classColor, const CountOptions& options);
  // Destroyed with its owner before it reported: it reports then, not accepted.
  ~CCountOtsuDlg() override;

  // Translates, sets the caption by the method and shows the category; the first show
  // runs it.
  void OnInitDialog();
  // OK: the trimmed category, accepted, the window goes.
  void OnOK();
  void accept() override { OnOK(); }
  void done(int result) override;

  QLineEdit* CategoryEdit() const { return edit_; }
  QPushButton* OptionsButton() const { return options_; }
  CCountPresetMenuButton* PresetButton() const { return preset_; }

  // The class's counting options over the owner; on OK its colour and options.
  void OnOptions();
  // The preset menu's commands; a loaded preset keeps the dialog's method.
  void OnPresetMenu(int command);
  void SaveAsPreset();
  void ManagePresets();
  const std::vector<CountOtsuSave>& Presets() const { return presets_; }

  int32_t method;
  bool accepted = false;
  int32_t classIndex;
  QString category;
  uint32_t classColor;
  CountOptions options;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Report();

  QPointer<CCountAutoDlg> owner_;
  bool initialised_ = false;
  bool reported_ = false;
  QLineEdit* edit_;
  QPushButton* options_;
  CCountPresetMenuButton* preset_;
  std::vector<CountOtsuSave> presets_;
};

// The caption's language key of a method: "ids_ocsd", "ids_ocsb", else "ids_ocws".
const char* OtsuCaptionKey(int32_t method);

}  // namespace kestrix
