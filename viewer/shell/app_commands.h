// Small commands of the application object: Reset Window Layout, Magnification (the magnification dialog on
// a copy of the table; on OK the table is kept, written to its per-user file and the
// main frame told), Nosepieces (one modeless nosepiece dialog at a time) and the
// branding's extra documents. The dialogs belong to other parts of the program and
// arrive through AppCommandServices. User-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "branding.h"
#include "calibration_files.h"

class ProfileStore;

namespace kestrix {

class CMainFrame;

inline constexpr int kMagnificationCmd = 30881;
inline constexpr int kNosepiecesCmd = 31631;
inline constexpr int kResetLayoutCmd = 30251;

struct AppCommandServices {
  // The magnification dialog on a copy of the table; true when the user confirmed
  // (the copy then holds the edited table).
  std::function<bool(QWidget* owner, MagnificationTable& copy)> magnification_dialog;
  // Makes the modeless nosepiece dialog (not shown yet); null when it cannot be made.
  std::function<QWidget*(QWidget* owner)> make_nosepiece_dialog;
  // The camera pane brings the dialog's Calibrate button up to date.
  std::function<void(QWidget* dialog)> update_nose_calibrate_button;
  // Opens a document with the desktop's viewer; empty: the desktop's.
  std::function<void(const QString& path)> open_document;
  QString program_path;  // the program file's path
  ProfileStore* profile = nullptr;  // the user's settings (Reset Window Layout)
};

class AppCommands : public QObject {
  Q_OBJECT
 public:
  // `table` and `documents` are the application's and outlive the frame; `place` is
  // where the per-user files are (empty when start-up did not read them).
  AppCommands(CMainFrame* frame, MagnificationTable* table, UserFilePlace place,
              const std::vector<HelpDocument>* documents, AppCommandServices services);

  void OnMagnification();
  void OnNosepieces();
  void OnHelpDocument(int index);
  QWidget* NosepieceDialog() const { return nose_; }

 private:
  CMainFrame* frame_;
  MagnificationTable* table_;
  UserFilePlace place_;
  const std::vector<HelpDocument>* documents_;
  AppCommandServices services_;
  QPointer<QWidget> nose_;
};

}  // namespace kestrix
