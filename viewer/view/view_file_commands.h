#pragma once
// The view's smaller commands about its file and zoom: the path commands of its
// context menu, the zoom steps along the fixed table of ratios (the comparison view
// steps along the same table), the test for unsaved measurements, and the end of a
// drag or tool object when the main window loses the activation.

#include <QString>

#include <optional>
#include <span>

#include "view/view_geometry.h"

namespace kestrix {

class CScopeView;

inline constexpr int kCmdZoomStepIn = 30981;
inline constexpr int kCmdZoomStepOut = 30982;
inline constexpr int kCmdCopyFullPath = 31098;
inline constexpr int kCmdBrowseFolder = 31099;
inline constexpr int kCmdOpenFolder = 31100;
inline constexpr int kCmdFileProperties = 31190;
// "ST&4 Test...": the guide-pulse dialog of a live camera view.
inline constexpr int kCmdSt4Test = 31402;
// The folders pane, shown after a browse when "Settings" "AutoFoldersPane" is set.
inline constexpr int kBrowseFoldersPane = 421;
// The main frame's cancel-mode message when it loses the activation.
inline constexpr int kViewCancelModeMessage = 1144;
// The desktop's file manager on the session bus.
inline constexpr char kFileManagerService[] = "org.freedesktop.FileManager1";

// The 30 ratios, in increasing order, from 1/20 to 16/1.
std::span<const ZoomRatio> ZoomStepTable();
// The next ratio in (direction > 0: the first strictly greater) or out (the last
// strictly smaller) from `current`; none at the table's end.
std::optional<ZoomRatio> NextZoomStep(ZoomRatio current, int direction);
// One step in or out, keeping the picture point under the window centre there. Live
// views need a source, others a picture.
void ZoomStep(CScopeView& view, int direction);

// The file the path commands act on: a still view's own path; a live view's video
// file (empty for any other source).
QString PathCommandPath(const CScopeView& view);
// The folder part of a path (none without a folder separator).
std::optional<QString> ContainingFolder(const QString& path);

// The path and zoom-step commands: enabled or not; none for another command.
std::optional<bool> ViewFileCommandEnabled(const CScopeView& view, int command);
// Runs one of them; false for another command.
bool RunViewFileCommand(CScopeView& view, int command);

// Whether the desktop's file manager can show a file's properties (it is on the
// session bus, or the bus can start it), and the request for `path`; false when it
// could not be sent.
bool FileManagerAvailable();
bool ShowFileProperties(const QString& path);

// Measurements that a close would lose: none in the astronomy edition; else the
// measurements changed and the picture is not from a file, or layers are left.
bool HasUnsavedMeasurements(const CScopeView& view);
// Anything a close would lose: a modified picture, or unsaved measurements.
bool HasUnsavedChanges(const CScopeView& view);

// The main window lost the activation (message 1144 to a view): the tool windows
// close when another program took it, every layer container's half-built tool
// objects go (the layers' own filter of the message) and a drag of the view ends as a
// release would end it.
void OnCancelMode(CScopeView& view);

}  // namespace kestrix
