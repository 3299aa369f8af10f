// The save-options dialog of a format, drawn from the options Rastio describes: a spin
// box per integer, a list per choice, a check box per flag; each control's objectName
// is the option's key. Load and Store are separate so tests call them without showing
// the dialog.
#pragma once

#include "rastio/image_info.h"

#include <QDialog>

#include <cstdint>
#include <vector>

namespace rastio {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  OptionsDialog(uint32_t format, QWidget* owner);

  // Shows the options held in `options`.
  void Load(const ImageInfo& options);
  // Writes the shown values into `options` (the format number too).
  void Store(ImageInfo& options) const;

 private:
  uint32_t format_;
  std::vector<QWidget*> controls_;  // one per option, in description order
};

}  // namespace rastio
