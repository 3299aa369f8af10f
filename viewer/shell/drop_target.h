// What the main frame accepts from a drag and what a drop opens: file lists
// ("text/uri-list", local files only), bitmaps ("image/bmp"), vector pictures
// ("image/svg+xml") and the private format of this program's live views, whose payload
// is the id of a live view of this process (never a window address another program
// could forge). The payload readers take outside data and check every length.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "settings_table.h"

class QMimeData;

namespace kestrix {

// The private drag format's MIME type.
inline constexpr char kPrivateDragMime[] = "application/x-kestrix-{C78DE6ED-FB98-41ee-B8B9-6B88E12B65FD}";
// Payloads of 11 bytes or less carry no id.
inline constexpr int kMinPrivatePayload = 12;

enum class DropEffect { None = 0, Copy = 1, Move = 2 };

// The local files of a "text/uri-list" payload, in order; other schemes and malformed
// lines are left out.
QStringList ReadUriListPayload(const QByteArray& payload);
// The live view id at the start of a private payload (little-endian, 8 bytes), or
// nothing for a payload of 11 bytes or less.
std::optional<uint64_t> ReadPrivatePayload(const QByteArray& payload);
// The payload a live view drags: its id, then a 32-bit flag at offset 8 (1: the drop
// asks for a still, 0: a video frame), little-endian.
QByteArray MakePrivatePayload(uint64_t view_id, bool still = false);
// The drag data of a live view: the private format with that payload.
QMimeData* MakeLiveDragData(uint64_t view_id, bool still);

// Video file patterns, in the order the Open Video filter lists them.
const QStringList& VideoFilePatterns();
bool IsVideoFileName(const QString& name);

struct DragState {
  Edition edition = Edition::kStandard;
  bool live_frame = false;      // a live source window exists
  bool modal = false;           // a modal dialog runs
  bool thumbnail_dragging = false;
};

// A file the drop target takes: the edition's own files, any Rastio extension, and a
// video file only while there is no live frame.
bool DropTakesFile(const QString& name, const DragState& state);
// The answer to a drag entering or moving over the frame.
DropEffect DragOverEffect(const QMimeData* data, const DragState& state);

// What a dropped file list posts, each file once: 1125 (open) for images, 1428 (play)
// for video files.
struct DropPost {
  int message;
  QString path;
  bool operator==(const DropPost&) const = default;
};
std::vector<DropPost> PlanFileDrop(const QStringList& files, Edition edition);

inline constexpr int kCaptureImageCmd = 30835;

// The live views of this process by id: the private drag payload names one of them, and
// only an id found here is acted on (another program's data or a closed view's id does
// nothing). User-interface thread only.
class LiveViewRegistry {
 public:
  using CommandSink = std::function<void(int command)>;
  // Answers the id a live view puts into its drags.
  uint64_t Register(CommandSink sink);
  void Unregister(uint64_t id);
  // Queues `command` for the view with this id (it runs from the event loop, as a
  // posted command would); false for an unknown id.
  bool PostCommand(uint64_t id, int command) const;

 private:
  uint64_t next_id_ = 1;
  std::map<uint64_t, CommandSink> views_;
};

// The drop of a private payload: "&Capture Image" posted to the live view it names.
bool DropPrivatePayload(const QMimeData* data, const LiveViewRegistry& views);

}  // namespace kestrix
