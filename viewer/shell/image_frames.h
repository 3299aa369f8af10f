// The image windows as the shell makes and reaches them: the frame classes of the
// child-frame factory, the shell's messages to them, the shell interfaces their views
// answer, and the start-up of the undo store and its pane.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "main_frame.h"
#include "save_prompts.h"
#include "toolbar_combos.h"

namespace kestrix {

struct AppState;

// Frames of the classes "CImageFrame" (resource 130) and "CSerFrame"; null for other
// classes. The state is read when a frame is made (after start-up).
ChildFrameFactory ImageFrameFactory(AppState* state);

// Start-up: the undo store (a member of the state), its list in the history pane, and
// the views' services over the shell's lists and toolbar.
void StartImageViews(AppState* state, CMainFrame* frame);
void StopImageViews(AppState* state);

// The unit pane of the status bar (31259) for the active child frame (null: none):
// the current unit's name with its power of ten on image frames, the pixel unit's
// name otherwise.
inline constexpr int kUnitPane = 31259;
QString UnitPaneTextFor(const UnitsTable& units, const QWidget* child);
void UpdateUnitPane(const AppState& state, CMainFrame* frame, const QWidget* child);

// Whether a closing image window may go: the multi-window answer first (yes and yes
// to all save, any other answer closes without saving), else the question the
// changes call for; a save that fails keeps the window.
using AskSave = std::function<SaveAnswer(const char* key)>;
bool SaveModified(SavableView& view, Edition edition, bool live, int multi_save_answer, const AskSave& ask);
// The question image windows ask when they close (empty: the Yes/No/Cancel box).
void SetImageSaveQuestion(AskSave ask);
// A certificate authority image URLs may be signed by besides the system's (empty:
// the system's only); the loopback server of the tests has its own.
void SetImageUrlCaFile(std::string ca_file);

}  // namespace kestrix
