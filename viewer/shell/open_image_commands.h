// The File menu's Open Image (57601, also on the main toolbar) and Paste as New File
// (30773, enabled exactly while the clipboard offers a bitmap). User-interface thread only.
#pragma once

#include <QObject>

#include "open_documents.h"

namespace kestrix {

inline constexpr int kOpenImageCmd = 57601;
inline constexpr int kPasteAsNewFileCmd = 30773;

class OpenImageCommands : public QObject {
  Q_OBJECT
 public:
  // `choose` runs the open dialog (OpenImageDialogChooser in the program).
  OpenImageCommands(CMainFrame* frame, ChooseImages choose);
  void UpdateCommandState();

 private:
  CMainFrame* frame_;
  ChooseImages choose_;
};

}  // namespace kestrix
