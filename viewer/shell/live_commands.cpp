/*
 * Turns a snapshot of the live frame into command states, overlay permissions and a watermark
 * value, with no state of its own. LiveCommandUpdate picks one helper per command, and each helper
 * accepts a null snapshot. Where a command also stops something, the running case is tested before
 * the conditions for starting, so that stopping stays possible.
 */
#include "live_commands.h"

namespace kestrix {
namespace {

// The engine may start a new recording or broadcast from this frame.
bool ReadyToRecord(const LiveSnapshot& live) {
  return live.frame_type == kLiveFrameType && live.engine_previewing && live.engine_has_source &&
         !live.busy && !live.time_lapse;
}

LiveCommandState TimeLapse(const LiveSnapshot* live, bool astronomy) {
  if (!live) return {};
  if (live->time_lapse)
    return {true, true, astronomy ? "ids_stopacapture" : "ids_videostoptimelapse"};
  // Reached only when no time-lapse runs; a running one stays enabled above even while busy.
  const bool blocked = live->batch_recording || live->busy || live->time_lapse_writer_open;
  return {!blocked && live->has_engine && live->engine_can_grab, false,
          astronomy ? "ids_startacapture" : "ids_videostarttimelapse"};
}

LiveCommandState Record(const LiveSnapshot* live) {
  if (!live) return {false, false, "ids_videostartrecord"};
  // Does not look at ReadyToRecord, so a running recording can be stopped while the frame is busy.
  if (live->engine_capturing) return {true, false, "ids_videostoprecord"};
  return {ReadyToRecord(*live) && !live->engine_broadcasting, false, "ids_videostartrecord"};
}

LiveCommandState BatchRecord(const LiveSnapshot* live) {
  if (!live) return {};
  if (live->batch_recording) return {true, true, nullptr};
  return {ReadyToRecord(*live) && !live->engine_broadcasting && !live->engine_capturing &&
              live->source_kind == kSourceOstrel,
          false, nullptr};
}

LiveCommandState Broadcast(const LiveSnapshot* live) {
  if (!live) return {false, false, "ids_startbroadcast"};
  // can_record governs stopping as well as starting; the engine's state changes only the text.
  return {live->can_record, false, live->engine_broadcasting ? "ids_stopbroadcast" : "ids_startbroadcast"};
}

}  // namespace

LiveCommandState LiveCommandUpdate(LiveCommand command, const LiveSnapshot* live, bool astronomy) {
  switch (command) {
    case LiveCommand::kCapture: return {live && live->can_capture, false, nullptr};
    case LiveCommand::kTimeLapse: return TimeLapse(live, astronomy);
    case LiveCommand::kRecord: return Record(live);
    case LiveCommand::kBatchRecord: return BatchRecord(live);
    case LiveCommand::kBroadcast: return Broadcast(live);
  }
  return {};
}

bool OverlayAllowed(const LiveSnapshot& live, int selector) {
  switch (live.source_kind) {
    case kSourceOstrel:
      return selector == 6 ? live.has_autofocus : (selector >= 0 && selector <= 3);
    case kSourceCaptureDevice:
      if (live.sub_kind == 3) return selector >= 0 && selector <= 2;
      // Selector 1 needs no level here, while selector 2 does; other sub-kinds need a level for
      // both.
      if (live.sub_kind == 1) return selector == 1 || (selector == 2 && live.device_level != 0);
      return live.device_level != 0 && (selector == 1 || selector == 2);
    case kSourceVarnix:
      return (live.varnix_flags & 0x800) != 0 && selector == 1;
    default:
      return false;
  }
}

int WatermarkTransparency(int stored) {
  // Masking first makes the result non-negative: -1 gives 255 and then 99, while 256 gives 0.
  const int low = stored & 0xFF;
  return low > 99 ? 99 : low;
}

}  // namespace kestrix
