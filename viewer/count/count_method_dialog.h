#pragma once
// What the method dialogs that preview their class in the view share: the class
// being defined (its index, name, colour and options), the category edit and the
// buttons, the preview through the view's segmentation, and the way out. A modeless
// tool window of the automatic counting dialog: when its window has gone it tells its
// owner (queued, so the owner's handler runs after the dialog's own), then deletes
// itself; destroyed with its owner first, it tells it then, not accepted.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "count_class.h"
#include "count_presets.h"

class ProfileStore;
class QLineEdit;
class QPushButton;

namespace kestrix {

class CCountAutoDlg;
class CScopeView;
namespace camera {
class CUpDownCtrl;
}

// The largest channel value of a picture: 2^(bits/3) - 1 for the deep pictures, else 255.
int ChannelMaximum(int bitCount);
// The number of decimal digits of a channel maximum (3 for 255, 5 for 65535).
int DigitsOf(int value);
// A number edit's text as an unsigned number: decimal digits only, blanks around them
// allowed; nothing for anything else (an empty text included) or above 2^31 - 1.
std::optional<int32_t> ParseUnsignedText(const QString& text);

// A number edit with its arrow pair: the arrows step within 0..maximum and write the
// position into the edit; a number typed into the edit moves the arrows' position
// (held within their range). The edit takes decimal digits only, as many as the
// maximum has.
struct NumberField {
  QLineEdit* edit = nullptr;
  camera::CUpDownCtrl* spin = nullptr;
  void SetMaximum(int maximum);
};
NumberField MakeNumberField(QWidget* parent, int editId, int spinId, QLineEdit* edit = nullptr);

class CCountMethodDlg : public QDialog {
  Q_OBJECT
 public:
  CCountMethodDlg(CCountAutoDlg* owner, int32_t classIndex, const QString& category, uint32_t classColor,
                  const CountOptions& options);

  void done(int result) override;

  // Options...: the class's colour and counting options in the modal options dialog
  // (over the owner, the view's updates flag cleared meanwhile).
  void OnOptions();

  QLineEdit* CategoryEdit() const { return edit_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* OptionsButton() const { return optionsButton_; }
  CCountPresetMenuButton* PresetButton() const { return presetButton_; }
  CCountAutoDlg* Owner() const { return owner_; }

  int32_t classIndex;
  QString category;
  uint32_t classColor;
  CountOptions options;
  bool accepted = false;

 protected:
  void showEvent(QShowEvent* event) override;
  // Runs once, before the window is first shown.
  virtual void OnInitDialog() = 0;
  // The window is going: the dialog lets go of what it set in the view.
  virtual void OnDestroyWindow() {}
  // The window has gone: the owner takes the result.
  virtual void ReportClosed(CCountAutoDlg& owner) = 0;
  virtual void OnCategoryChanged() = 0;
  // The options dialog was confirmed: colour and options are the dialog's.
  virtual void OnOptionsTaken() = 0;
  // The Preset button's commands: Save..., Management..., or loading preset `index`
  // of the dialog's whole list.
  virtual void SaveAsPreset() = 0;
  virtual void ManagePresets() = 0;
  virtual void LoadPreset(size_t index) = 0;
  void OnPresetMenu(int command);
  // Save...'s first steps: false (nothing to do) when the list is full, else the
  // category is the edit's, trimmed.
  bool BeginPresetSave(size_t presetCount);
  // Loading preset `index`: the category, colour and options every method preset
  // holds; the preset for the method's own fields, null outside the list.
  template <class Save>
  const Save* TakePreset(const std::vector<Save>& list, size_t index) {
    if (index >= list.size()) return nullptr;
    const Save& p = list[index];
    category = p.category;
    classColor = p.color;
    options = p.extra;
    return &p;
  }
  // The view's updates flag (cleared around the modal dialogs run from here).
  PopupCleanupView* UpdatesFlag() const;
  // Derived destructors call this: a dialog destroyed before it reported does then.
  void Finish();

  // The owner's view (null once the owner has let go of it) and its picture's bit count.
  CScopeView* View() const;
  int Bits() const;
  ProfileStore* Profile() const;
  // The category edit shows `text` and tells OnCategoryChanged, changed or not.
  void SetCategoryText(const QString& text);
  // The class alone rendered into the view's picture with `param` (the picture
  // itself for a colour cube without cubes); nothing without a segmentation.
  void RenderClass(const SegmParam& param);
  // OK: the trimmed category, accepted, the window goes.
  void AcceptCategory();

 private:
  void WindowGone();

  QPointer<CCountAutoDlg> owner_;
  bool initialised_ = false;
  bool windowGone_ = false;
  bool reported_ = false;
  QLineEdit* edit_;
  QPushButton* ok_;
  QPushButton* optionsButton_;
  CCountPresetMenuButton* presetButton_;
};

}  // namespace kestrix
