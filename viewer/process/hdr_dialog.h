#pragma once
// The HDR selection: differently exposed pictures of one scene, at least two of one
// size, picked from the open images for the merge.
#include <vector>

#include "foundation/resizable_dialog.h"
#include "image_picking.h"

class QPushButton;

namespace kestrix {

class CHdrDlg : public CResizableDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 1363;
  static constexpr int kAvailable = 1441, kSelected = 1440, kAdd = 1437, kAddAll = 1445, kRemove = 1438,
                       kClear = 1439;

  explicit CHdrDlg(std::vector<ImageListEntry> available, QWidget* parent = nullptr);

  // The picked entries, in the order picked (read after OK).
  const std::vector<ImageListEntry>& Selected() const { return picker_->Selected(); }
  ImagePicker* Picker() const { return picker_; }
  QPushButton* Button(int id) const;

 private:
  ImagePicker* picker_;
};

// The picked pictures as indices into `offered` (the opener's candidate order is the
// picking order's source); empty unless the dialog ended with OK.
std::vector<size_t> RunHdrDialog(QWidget* owner, const std::vector<ImageListEntry>& offered);

}  // namespace kestrix
