// The application's roads from a path, a clipboard bitmap or a picture in memory to an
// image window: the open filter, OpenDocumentFile (used by File > Open Image, the
// recent-file commands, start-up and drops), Paste as New File and the operations that
// put a Dib into a new image frame. Reading files is the image view's work; this only
// chooses the frame class and reuses a window that shows the path already.
// User-interface thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "imaging/dib_mime.h"
#include "settings_table.h"
#include "main_frame.h"
#include "rastio/image_info.h"

class ProfileStore;
class QMimeData;

namespace kestrix {

class RecentFileListEx;

inline constexpr int kImageFrameResourceId = 130;

// One entry of the open dialog's filter: a description and its patterns ("*.a;*.b").
struct OpenFilterEntry {
  std::string description;
  std::string patterns;
  bool operator==(const OpenFilterEntry&) const = default;
};

// Rastio's formats 0..19 (no format 16 in the astronomy edition) with their
// extensions, then "TFT (*.tft)" (standard) or "SER (*.ser)" and "FITS (*.fit;*.fits)"
// (astronomy), then all supported patterns and "All Files (*.*)".
std::vector<OpenFilterEntry> BuildOpenFilter(Edition edition);
// The same as Qt's file dialog writes filters ("Description (*.a *.b)").
QStringList OpenFilterForQt(const std::vector<OpenFilterEntry>& filter);

// The frame class for a path: "CSerFrame" for "*.ser" (without case), else
// "CImageFrame" (URLs, TFT, FITS and every other format).
QString FrameClassForPath(const QString& path);

// Opens `path` (URL, file or symbolic link, which opens under its target's path): the
// frame already showing it is activated; a missing file is reported and gives null;
// otherwise a new frame is sent the path (message 1125). Answers the frame or null.
QWidget* OpenDocumentFile(CMainFrame* frame, const QString& path);

// The paths chosen in an open dialog (empty when cancelled).
using ChooseImages = std::function<QStringList(QWidget* owner)>;
// The open-image dialog with the edition's filter and its preview.
ChooseImages OpenImageDialogChooser(Edition edition, ProfileStore& profile);
// File > Open Image: each chosen path opens as OpenDocumentFile opens it.
void OnFileOpen(CMainFrame* frame, const ChooseImages& choose);

// The clipboard's bitmap: ClipboardPackedDib and DibFromClipboardBlock of dib_mime.h.
// Paste as New File: the clipboard's bitmap in a new untitled image frame.
bool OnPasteAsNewFile(CMainFrame* frame, const QMimeData* clipboard);
bool PasteAsNewFileEnabled(const QMimeData* clipboard);

// Message 1141 with everything a new image frame's view takes besides the picture.
class NewFramePictureEvent : public PictureEvent {
 public:
  explicit NewFramePictureEvent(Dib dib) : PictureEvent(std::move(dib)) {}
  std::vector<uint8_t> measurement_data;  // empty: none
  std::optional<ImageInfo> capture_info;
  bool captured = false;
  double pixel_scale = 0;  // used when above 2^-52
  int zoom_numerator = 0, zoom_denominator = 0;  // both non-zero: this zoom, else fitted
  QString path;  // empty: automatic title; "*" then a title: a title without file
};

struct NewFrameOptions {
  std::vector<uint8_t> measurement_data;
  std::optional<ImageInfo> capture_info;
  bool captured = false;
  double pixel_scale = 0;
  bool activate = true;
  int zoom_numerator = 0, zoom_denominator = 0;
  QString path;
};

// A Dib in a new image frame (a palette picture whose colours-used count is 0 gets
// the full count first). The frame or null; on null the caller still owns `dib`.
QWidget* OpenDibInNewFrame(CMainFrame* frame, Dib& dib, NewFrameOptions options);
// A picture in a new untitled image frame; false when no frame could be made.
bool OpenDibAsNewImage(CMainFrame* frame, Dib dib);
// A picture just captured: opened with the captured flag, the calibration for its
// size, and made active only when "Settings" "FousNew" (default 1) is set; otherwise
// the frame active before stays active.
QWidget* OpenCapturedDib(CMainFrame* frame, Dib dib, NewFrameOptions options, double pixel_scale,
                         const ProfileStore& profile);

}  // namespace kestrix
