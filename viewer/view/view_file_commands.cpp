/*
 * Decides whether the view's path, zoom and guide-pulse commands can run, and runs them.
 * ViewFileCommandEnabled and RunViewFileCommand switch on the same command ids: zoom steps go
 * through CanStep and NextZoomStep, the path commands through PathCommandPath and
 * ContainingFolder, and file properties over the session bus. What the host provides arrives as
 * optional callbacks in the view's services, each tested before it is called. The remaining
 * functions tell what a close would lose and end a drag when the activation goes.
 */
#include "view/view_file_commands.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>

#include "clipboard_text.h"
#include "foundation/profile_store.h"
#include "view/point_conversions.h"
#include "view/scope_view.h"
#include "view/view_services.h"

namespace kestrix {

namespace {

// Must stay in increasing order: NextZoomStep takes the first match from either end as the nearest
// ratio.
constexpr ZoomRatio kZoomSteps[] = {
    {1, 20}, {1, 10}, {1, 8}, {1, 5},  {1, 4},  {3, 10}, {1, 3},  {4, 10}, {1, 2},  {6, 10},
    {2, 3},  {7, 10}, {3, 4}, {4, 5},  {9, 10}, {1, 1},  {3, 2},  {2, 1},  {3, 1},  {4, 1},
    {5, 1},  {6, 1},  {7, 1}, {8, 1},  {10, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1},
};
static_assert(std::size(kZoomSteps) == 30);

// a < b for positive ratios, by cross products.
bool Less(ZoomRatio a, ZoomRatio b) {
  // One factor is widened to 64 bits first so that the products cannot overflow an int. Equal
  // values written differently compare as equal: for 2/4 and 1/2 both products are 4, so neither
  // is less.
  return int64_t(a.numerator) * b.denominator < int64_t(b.numerator) * a.denominator;
}

// A live view has no say through HasImage: it needs an engine handle whose source is not zero. A
// missing engine callback counts as no handle.
bool CanStep(const CScopeView& v) {
  if (!IsLiveKind(v.Kind())) return v.HasImage();
  const auto& engine = v.Services().live.engine;
  HVgrab h = engine ? engine(&v) : nullptr;
  return h && vgrab_fsource(h) != 0;
}

bool OwnPathKind(unsigned kind) { return !IsLiveKind(kind); }

// The folder of the path the command uses, or none.
std::optional<QString> FolderOf(const CScopeView& v, bool ownPathOnly) {
  return ContainingFolder(ownPathOnly ? v.Path() : PathCommandPath(v));
}

void BrowseFolder(CScopeView& v) {
  // Uses the view's own path even for a live kind, so a playback view does not browse to its
  // video's folder.
  const std::optional<QString> folder = ContainingFolder(v.Path());
  const ViewServices& s = v.Services();
  if (!folder || !s.browsing.browseFolder) return;
  s.browsing.browseFolder(&v, *folder);
  // Without a profile the setting counts as 1, the same default as a profile that lacks the key.
  const int autoPane = s.profile ? s.profile->GetProfileInt("Settings", "AutoFoldersPane", 1) : 1;
  if (autoPane != 0 && s.browsing.showPane) s.browsing.showPane(kBrowseFoldersPane);
}

bool FileCommandEnabled(const CScopeView& v, int command) {
  switch (command) {
    case kCmdCopyFullPath: return !PathCommandPath(v).isEmpty();
    case kCmdBrowseFolder: return FolderOf(v, true) && bool(v.Services().browsing.browseFolder);
    case kCmdOpenFolder: return FolderOf(v, OwnPathKind(v.Kind())).has_value();
    case kCmdFileProperties:
      // The bus is asked last, so a view without a usable path costs no D-Bus calls.
      return (OwnPathKind(v.Kind()) ? v.HasFile() && !v.Path().isEmpty() : !PathCommandPath(v).isEmpty()) &&
             FileManagerAvailable();
    default: return false;
  }
}

}  // namespace

QString PathCommandPath(const CScopeView& v) {
  if (OwnPathKind(v.Kind())) return v.Path();
  const auto& video = v.Services().live.videoFilePath;
  return video ? video(&v) : QString();
}

std::optional<QString> ContainingFolder(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return std::nullopt;
  // A separator at index 0 means a file in the root; left(0) would give an empty string instead of
  // "/".
  return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

bool FileManagerAvailable() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  const QString name = QLatin1String(kFileManagerService);
  // A running file manager is found here; one that is only installed for activation is found by
  // the next query.
  if (bus.interface()->isServiceRegistered(name).value()) return true;
  return bus.interface()->activatableServiceNames().value().contains(name);
}

bool ShowFileProperties(const QString& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kFileManagerService),
                                                     QStringLiteral("/org/freedesktop/FileManager1"),
                                                     QLatin1String(kFileManagerService),
                                                     QStringLiteral("ShowItemProperties"));
  // The file manager expects a list of URIs, not paths, so a space in the name becomes %20. The
  // second argument is the startup id, left empty.
  call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
  // Not waited for: the file manager opens its window on its own time.
  call.setAutoStartService(true);
  // True means only that the message was queued for sending, not that a window opened.
  return bus.send(call);
}

bool HasUnsavedChanges(const CScopeView& v) {
  return (v.Flags() & CScopeView::kPictureModified) != 0 || HasUnsavedMeasurements(v);
}

bool HasUnsavedMeasurements(const CScopeView& v) {
  const ViewServices& s = v.Services();
  if (s.edition == Edition::kAstronomy || (v.Flags() & CScopeView::kMeasurementsModified) == 0) return false;
  // With the opened flag clear, changed measurements count even when no layers are left; only for
  // an opened picture does the layer count decide.
  if ((v.Flags() & CScopeView::kOpenedFlag) == 0) return true;
  return s.layers.count && s.layers.count(&v) > 0;
}

void OnCancelMode(CScopeView& v) {
  // The main window also loses the activation to the tool windows themselves (a
  // calibration dialog being shown): those stay; another program taking it closes them.
  if (!QApplication::activeWindow()) CloseViewToolDialogs();
  v.Mouse().HandleLButtonUp(0, {0, 0}, false);
}

std::span<const ZoomRatio> ZoomStepTable() { return kZoomSteps; }

std::optional<ZoomRatio> NextZoomStep(ZoomRatio current, int direction) {
  // The cross products in Less keep their meaning only for positive terms, so 0/1 gets no step at
  // all.
  if (current.denominator <= 0 || current.numerator <= 0) return std::nullopt;
  if (direction > 0) {
    // From 17/20, 4/5 is passed over (85 < 80 fails) and 9/10 is taken (170 < 180).
    for (const ZoomRatio r : kZoomSteps)
      if (Less(current, r)) return r;
  } else {
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
      if (Less(*it, current)) return *it;
  }
  return std::nullopt;
}

void ZoomStep(CScopeView& v, int direction) {
  if (!CanStep(v)) return;
  const std::optional<ZoomRatio> next = NextZoomStep(v.Zoom(), direction);
  if (!next) return;
  ViewPoint centre;
  // The centre has to be read before SetZoom, since afterwards the same window point lies over
  // another part of the picture.
  const bool onPicture = GetCentreImagePoint(v, centre);
  v.SetZoom(next->numerator, next->denominator);
  if (onPicture) ScrollToImagePoint(v, centre);
}

std::optional<bool> ViewFileCommandEnabled(const CScopeView& v, int command) {
  switch (command) {
    case kCmdZoomStepIn:
    case kCmdZoomStepOut: return CanStep(v);
    case kCmdCopyFullPath:
    case kCmdBrowseFolder:
    case kCmdOpenFolder:
    case kCmdFileProperties: return FileCommandEnabled(v, command);
    case kCmdSt4Test: {
      const auto& live = v.Services().live;
      return v.Kind() == kVideoKind && live.toggleGuidePulse && live.hasGuidePort && live.hasGuidePort(&v);
    }
    default: return std::nullopt;
  }
}

// True means the command belongs here, not that it did anything: a copy without a path or a step
// past the table's end also returns true.
bool RunViewFileCommand(CScopeView& v, int command) {
  switch (command) {
    case kCmdZoomStepIn:
    case kCmdZoomStepOut: ZoomStep(v, command == kCmdZoomStepIn ? 1 : -1); return true;
    case kCmdCopyFullPath:
      if (const QString path = PathCommandPath(v); !path.isEmpty()) CopyTextToClipboard(path, &v);
      return true;
    case kCmdBrowseFolder: BrowseFolder(v); return true;
    case kCmdOpenFolder:
      if (const std::optional<QString> folder = FolderOf(v, OwnPathKind(v.Kind())))
        QDesktopServices::openUrl(QUrl::fromLocalFile(*folder));
      return true;
    case kCmdFileProperties:
      // Tests the enabled state again, so a direct call on a view without a path sends no request.
      if (FileCommandEnabled(v, command)) ShowFileProperties(OwnPathKind(v.Kind()) ? v.Path() : PathCommandPath(v));
      return true;
    case kCmdSt4Test:
      if (v.Services().live.toggleGuidePulse) v.Services().live.toggleGuidePulse(&v);
      return true;
    default: return false;
  }
}

}  // namespace kestrix
