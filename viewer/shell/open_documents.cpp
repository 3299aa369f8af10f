/*
 * Turns files, clipboard pictures and captured pictures into child frames of the main window.
 * File-open builds a filter from the format table, lets the user choose, and opens each path,
 * first looking for a frame that already shows it. Pasted and captured pictures go through one
 * shared function that creates the frame and hands the picture over. In both cases the frame is
 * created empty and then receives its content in an event sent to it, so this code needs no
 * knowledge of the frame's class beyond its name.
 */
#include "open_documents.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeData>

#include <cstring>

#include "command_line_files.h"
#include "imaging/packed_dib.h"
#include "message_box_sink.h"
#include "open_image_dialog.h"
#include "profile_store.h"
#include "rastio/rastio.h"
#include "tab_group_area.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr uint32_t kRastioFormatCount = 20;
constexpr uint32_t kAstronomySkippedFormat = 16;

// The patterns are added to the combined list before they are moved into the entry; the other way
// round an empty text would be added.
void Append(std::vector<OpenFilterEntry>& filter, std::string& all, std::string description, std::string patterns) {
  if (!all.empty()) all += ";";
  all += patterns;
  filter.push_back({std::move(description), std::move(patterns)});
}

}  // namespace

// The order is fixed: table formats, the edition's own types, all supported files, then any file.
std::vector<OpenFilterEntry> BuildOpenFilter(Edition edition) {
  std::vector<OpenFilterEntry> filter;
  std::string all;
  for (uint32_t format = 0; format < kRastioFormatCount; ++format) {
    if (edition == Edition::kAstronomy && format == kAstronomySkippedFormat) continue;
    const RASTIO_FMTINFO* info = Rastio_GetFmtInfo(format);
    if (!info) continue;
    std::string patterns;
    // The table ends at a null extension and is scanned once per format, since a format can have
    // several extensions. Two extensions a and b give "*.a;*.b".
    for (const RASTIO_EXTFMT* e = Rastio_ExtFmt(); e->extension; ++e) {
      if (e->format != format) continue;
      if (!patterns.empty()) patterns += ";";
      patterns += std::string("*.") + e->extension;
    }
    Append(filter, all, std::string(info->description) + " (" + patterns + ")", patterns);
  }
  if (edition == Edition::kStandard) {
    Append(filter, all, "TFT (*.tft)", "*.tft");
  } else {
    Append(filter, all, "SER (*.ser)", "*.ser");
    Append(filter, all, "FITS (*.fit;*.fits)", "*.fit;*.fits");
  }
  // Added after all the others because the combined list is complete only now.
  filter.push_back({xlate_string("ids_allsupported"), all});
  filter.push_back({xlate_string("61442"), "*.*"});
  return filter;
}

QStringList OpenFilterForQt(const std::vector<OpenFilterEntry>& filter) {
  QStringList out;
  for (const OpenFilterEntry& e : filter) {
    QString description = QString::fromStdString(e.description);
    // Qt reads the patterns from the last parentheses, separated by blanks.
    const qsizetype open = description.lastIndexOf(QLatin1String(" ("));
    // Drops the patterns already in the description so they do not appear twice: "FITS
    // (*.fit;*.fits)" becomes "FITS", then "FITS (*.fit *.fits)".
    if (open > 0 && description.endsWith(QLatin1Char(')'))) description.truncate(open);
    QString patterns = QString::fromStdString(e.patterns).replace(QLatin1Char(';'), QLatin1Char(' '));
    // As a wildcard "*.*" asks for a dot in the name; "*" also shows files without an extension.
    if (patterns == QLatin1String("*.*")) patterns = QStringLiteral("*");
    out << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return out;
}

QString FrameClassForPath(const QString& path) {
  return path.endsWith(QLatin1String(".ser"), Qt::CaseInsensitive) ? QStringLiteral("CSerFrame")
                                                                    : QStringLiteral("CImageFrame");
}

QWidget* OpenDocumentFile(CMainFrame* frame, const QString& given) {
  if (given.isEmpty()) return nullptr;
  QString path = given;
  const bool url = IsUrl(path);
  if (!url) {
    const QFileInfo info(path);
    // Followed only when the target exists. A broken link keeps its own path, so the message below
    // names the file the user chose.
    if (info.isSymLink() && info.exists()) path = info.symLinkTarget();
  }
  // Comes before the existence test, so a document still open is brought forward even if its file
  // has since been removed.
  if (QWidget* shown = FindFrameShowing(*frame, path)) {
    frame->TabGroups()->Activate(shown);
    return shown;
  }
  if (!url && !QFileInfo::exists(path)) {
    ShowMessageBox(frame, xlate_qstring("ids_filenofound") + QLatin1Char('\n') + path, MessageIcon::Information);
    return nullptr;
  }
  QWidget* child = frame->CreateChildFrame(FrameClassForPath(path), kImageFrameResourceId, true);
  if (!child) return nullptr;
  OpenPathEvent open(path);
  // Sent, not posted: the frame has handled the path on return, so the event can live on the
  // stack.
  QCoreApplication::sendEvent(child, &open);
  return child;
}

ChooseImages OpenImageDialogChooser(Edition edition, ProfileStore& profile) {
  // The profile is captured by reference and must outlive the returned function.
  return [edition, &profile](QWidget* owner) {
    // The filter is built anew each time: the format table may have changed.
    return RunOpenImageDialog(owner, edition == Edition::kAstronomy, profile, OpenFilterForQt(BuildOpenFilter(edition)));
  };
}

void OnFileOpen(CMainFrame* frame, const ChooseImages& choose) {
  if (!choose) return;
  // A path that cannot be opened does not stop the ones after it.
  for (const QString& path : choose(frame)) OpenDocumentFile(frame, path);
}

bool PasteAsNewFileEnabled(const QMimeData* clipboard) { return !ClipboardPackedDib(clipboard).isEmpty(); }

bool OnPasteAsNewFile(CMainFrame* frame, const QMimeData* clipboard) {
  Dib dib = DibFromClipboardBlock(ClipboardPackedDib(clipboard));
  return dib && OpenDibAsNewImage(frame, std::move(dib));
}

QWidget* OpenDibInNewFrame(CMainFrame* frame, Dib& dib, NewFrameOptions options) {
  if (!dib) return nullptr;
  // In a bitmap header with up to 8 bits, zero colours used means the full palette; the count is
  // written out before the picture is passed on.
  if (dib.bitCount() <= 8 && dib.header().biClrUsed == 0) dib.header().biClrUsed = DibPaletteCount(dib);
  QWidget* child = frame->CreateChildFrame(QStringLiteral("CImageFrame"), kImageFrameResourceId, options.activate);
  if (!child) return nullptr;
  // The picture is moved only once the frame exists, so after a failure above the caller still has
  // it.
  NewFramePictureEvent event(std::move(dib));
  event.measurement_data = std::move(options.measurement_data);
  event.capture_info = options.capture_info;
  event.captured = options.captured;
  event.pixel_scale = options.pixel_scale;
  event.zoom_numerator = options.zoom_numerator;
  event.zoom_denominator = options.zoom_denominator;
  event.path = options.path;
  QCoreApplication::sendEvent(child, &event);
  return child;
}

bool OpenDibAsNewImage(CMainFrame* frame, Dib dib) {
  return OpenDibInNewFrame(frame, dib, NewFrameOptions{}) != nullptr;
}

QWidget* OpenCapturedDib(CMainFrame* frame, Dib dib, NewFrameOptions options, double pixel_scale,
                         const ProfileStore& profile) {
  const bool focus_new = profile.GetProfileInt("Settings", "FousNew", 1) != 0;
  // Remembered only when the new picture should not take the focus; otherwise it stays null and
  // the step at the end is skipped.
  QWidget* active_before = focus_new ? nullptr : frame->TabGroups()->ActiveChild();
  options.captured = true;
  options.pixel_scale = pixel_scale;
  options.activate = focus_new;
  QWidget* child = OpenDibInNewFrame(frame, dib, std::move(options));
  // The earlier frame may have gone while the new one was opening, so it is looked up before it is
  // activated.
  if (active_before && frame->TabGroups()->FindChild(active_before)) frame->TabGroups()->Activate(active_before);
  return child;
}

}  // namespace kestrix
