// The C-style functions that answer from the handle's state or pass on to its source.
#include <cstdlib>
#include <cstring>
#include <exception>

#include "engine.h"
#include "engine_state.h"
#include "vgrab_additions.h"

using namespace vgrab;

namespace {

// Runs `call` on the handle's source; E_INVALIDARG for a null handle, E_FAIL when the
// source throws (an exception never leaves an engine function).
template <class Call>
int32_t OnSource(HVgrab h, Call call) {
  if (h == nullptr) return kEInvalidArg;
  try {
    return call(h->source());
  } catch (const std::exception&) {
    return kEFail;
  }
}

// Adds one answer to those of OnSource: kENotImpl when the source has no playback side, in which
// case `call` is not run.
template <class Call>
int32_t OnPlayback(HVgrab h, Call call) {
  return OnSource(h, [&](Source& s) -> int32_t {
    Playback* p = s.GetPlayback();
    return p != nullptr ? call(*p) : kENotImpl;
  });
}

// 1 when the source answers yes; 0 for no, a null handle or a failing source.
int SourceSays(HVgrab h, bool (Source::*query)() const) {
  int said = 0;
  // The result is dropped on purpose: after a null handle or an exception `said` is still 0, which
  // is the answer wanted.
  OnSource(h, [&](Source& s) {
    said = (s.*query)() ? 1 : 0;
    return kSOk;
  });
  return said;
}

// A side of zero or less fails and leaves both outputs as they were. Either pointer may be null
// when the caller wants just the other side.
int32_t Size(VideoSize size, int32_t* width, int32_t* height) {
  if (size.width <= 0 || size.height <= 0) return kEFail;
  if (width != nullptr) *width = size.width;
  if (height != nullptr) *height = size.height;
  return kSOk;
}

// On success the caller owns the array and gives it back through vgrab_free_capability. The
// outputs are cleared before the source is asked and set again only once the array is filled, so a
// null handle, an empty list or an exception leaves null and 0.
int32_t CapabilityList(HVgrab h, bool still, VgrabCapability** list, int32_t* count) {
  if (list == nullptr || count == nullptr) return kEInvalidArg;
  *list = nullptr;
  *count = 0;
  return OnSource(h, [&](Source& s) -> int32_t {
    const std::vector<Capability> caps = s.Capabilities(still);
    if (caps.empty()) return kENotImpl;
    // The C allocator is needed here, since vgrab_free_capability releases the array with
    // std::free.
    auto* out = static_cast<VgrabCapability*>(std::calloc(caps.size(), sizeof(VgrabCapability)));
    if (out == nullptr) return int32_t(0x8007000Eu);  // E_OUTOFMEMORY
    for (size_t i = 0; i < caps.size(); ++i) {
      out[i] = VgrabCapability{};
      // The position in the source's own list, counted from 0.
      out[i].index = int32_t(i);
      out[i].width = caps[i].width;
      out[i].height = caps[i].height;
      out[i].fourcc = caps[i].fourcc;
      out[i].min_interval_100ns = caps[i].min_interval_100ns;
      out[i].max_interval_100ns = caps[i].max_interval_100ns;
    }
    *list = out;
    *count = int32_t(caps.size());
    return kSOk;
  });
}

// The output pointer is checked here, before the source sees it. What happens to *value on a
// refusal is up to the source; a plain simulated device answers kENotImpl and leaves it untouched.
int32_t GetFamily(HVgrab h, Family family, int32_t id, int32_t* value) {
  if (value == nullptr) return kEInvalidArg;
  return OnSource(h, [&](Source& s) { return s.GetProperty(family, id, value); });
}

int32_t PutFamily(HVgrab h, Family family, int32_t id, int32_t value) {
  return OnSource(h, [&](Source& s) { return s.PutProperty(family, id, value); });
}

}  // namespace

// A null handle answers 0, the same as State::kStopped.
int32_t vgrab_get_state(HVgrab h) { return h != nullptr ? int32_t(h->GetState()) : 0; }
int32_t vgrab_put_state(HVgrab h, int32_t state) { return h != nullptr ? h->PutState(state) : kEInvalidArg; }
// Changes nothing: the reason is ignored and the current state is answered.
int32_t vgrap_update_state(HVgrab h, int32_t reason) {
  (void)reason;
  return vgrab_get_state(h);
}
// Reads the started flag and not the State value, as does vgrab_fsource below, so the two give the
// same answer.
int vgrab_fpreviewing(HVgrab h) { return h != nullptr && h->Started() ? 1 : 0; }
int vgrab_fsource(HVgrab h) { return h != nullptr && h->Started() ? 1 : 0; }
int vgrab_fdialog(HVgrab h) { return h != nullptr && h->source().HasDialog() ? 1 : 0; }

// Has its own try block because OnSource can return only a 32-bit result, not a pointer. Null
// stands for a null handle, an exception or an interface the source does not offer. The caller
// calls Release on an interface it was given.
void* vgrab_get_interface(HVgrab h, const win::GUID* iid) {
  if (h == nullptr) return nullptr;
  try {
    return h->source().Interface(iid);
  } catch (const std::exception&) {
    return nullptr;
  }
}

int32_t vgrab_video_size(HVgrab h, int32_t* width, int32_t* height) {
  return OnSource(h, [&](Source& s) { return Size(s.Video(), width, height); });
}
int32_t vgrab_still_size(HVgrab h, int32_t* width, int32_t* height) {
  return OnSource(h, [&](Source& s) { return Size(s.Still(), width, height); });
}
// Kept on the handle alone: the source is not told, and vgrab_video_size goes on answering the
// source's size.
int32_t vgrab_put_size(HVgrab h, int32_t width, int32_t height) {
  if (h == nullptr) return kEInvalidArg;
  if (width <= 0 || height <= 0) return kEInvalidArg;
  h->PutLiveSize(width, height);
  return kSOk;
}
int32_t vgrab_put_esize(HVgrab h, int32_t index, int32_t still) {
  return OnSource(h, [&](Source& s) { return s.PutEsize(index, still != 0); });
}
int32_t vgrab_put_roi(HVgrab h, int32_t x, int32_t y, int32_t width, int32_t height) {
  return OnSource(h, [&](Source& s) { return s.PutRoi(x, y, width, height); });
}
int32_t vgrab_get_roi(HVgrab h, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  return OnSource(h, [&](Source& s) { return s.GetRoi(x, y, width, height); });
}
int32_t vgrab_put_bin(HVgrab h, int32_t bin) {
  return OnSource(h, [&](Source& s) { return s.PutBin(bin); });
}
// There is no error result: a null handle or a failing source reads as 0, no flip. Only the two
// low bits are passed on, so 7 from a source would come out as 3.
int32_t vgrab_get_flip(HVgrab h) {
  int32_t flip = 0;
  OnSource(h, [&](Source& s) {
    flip = s.Flip() & 3;
    return kSOk;
  });
  return flip;
}
// The mask names which of the two flip bits to change, and a mask with any other bit is refused.
// Value bits outside the mask are dropped before the source sees them: value 3 with mask 1 arrives
// as 1.
int32_t vgrab_put_flip(HVgrab h, int32_t value, int32_t mask) {
  if ((mask & ~3) != 0) return kEInvalidArg;
  return OnSource(h, [&](Source& s) { return s.PutFlip(value & mask, mask); });
}
int32_t vgrab_put_interp(HVgrab h, int32_t interpolation) {
  if (h == nullptr) return kEInvalidArg;
  if (interpolation < -1 || interpolation > 4) return kEInvalidArg;
  h->set_interpolation(interpolation);
  return kSOk;
}
int32_t vgrab_get_capability(HVgrab h, VgrabCapability** list, int32_t* count) {
  return CapabilityList(h, false, list, count);
}
int32_t vgrab_get_still_capability(HVgrab h, VgrabCapability** list, int32_t* count) {
  return CapabilityList(h, true, list, count);
}
// Null is allowed, as std::free ignores it, so a list from a failed call can be passed too.
void vgrab_free_capability(VgrabCapability* list) { std::free(list); }
// 0 is also the answer for a null handle or a source that throws.
uint32_t vgrab_get_fourcc(HVgrab h) {
  uint32_t fourcc = 0;
  OnSource(h, [&](Source& s) {
    fourcc = s.Fourcc();
    return kSOk;
  });
  return fourcc;
}

// The property calls from here to vgrab_range_sam differ only in the family they name. The handle
// does not check ids; the source decides, and the simulated devices answer kENotImpl for another
// family's id or an unknown one.
int32_t vgrab_get_fbs(HVgrab h, int32_t id, int32_t* value) { return GetFamily(h, Family::kFbs, id, value); }
int32_t vgrab_put_fbs(HVgrab h, int32_t id, int32_t value) { return PutFamily(h, Family::kFbs, id, value); }
int32_t vgrab_get_his(HVgrab h, int32_t id, int32_t* value) { return GetFamily(h, Family::kHis, id, value); }
int32_t vgrab_put_his(HVgrab h, int32_t id, int32_t value) { return PutFamily(h, Family::kHis, id, value); }
// All three outputs are required. A bound need not be a plain number: for id 35 of the simulated
// device the maximum packs zone columns in its low byte and zone rows in the next.
int32_t vgrab_range_his(HVgrab h, int32_t id, int32_t* minimum, int32_t* maximum, int32_t* def) {
  if (minimum == nullptr || maximum == nullptr || def == nullptr) return kEInvalidArg;
  return OnSource(h, [&](Source& s) { return s.PropertyRange(Family::kHis, id, minimum, maximum, def); });
}
int32_t vgrab_get_sam(HVgrab h, int32_t id, int32_t* value) { return GetFamily(h, Family::kSam, id, value); }
int32_t vgrab_put_sam(HVgrab h, int32_t id, int32_t value) { return PutFamily(h, Family::kSam, id, value); }
int32_t vgrab_range_sam(HVgrab h, int32_t id, int32_t* minimum, int32_t* maximum, int32_t* def) {
  if (minimum == nullptr || maximum == nullptr || def == nullptr) return kEInvalidArg;
  return OnSource(h, [&](Source& s) { return s.PropertyRange(Family::kSam, id, minimum, maximum, def); });
}

// The pointer leads into the handle itself, so it must not be used after vgrab_free. Null when no
// origin record was set.
const VgrabDevice* vgrab_info(HVgrab h) { return h != nullptr ? h->DeviceRecord() : nullptr; }

// Locked because vgrab_init and vgrab_fini rewrite the record under the same mutex. Before the
// first and after the second the answer is 0.
int vgrab_enum_name() {
  Engine& e = engine();
  std::lock_guard lock(e.mutex);
  return e.initialised && e.record.enumerate_by_name != 0 ? 1 : 0;
}

int vgrab_get_negative(HVgrab h) { return h != nullptr && h->negative() ? 1 : 0; }
int32_t vgrab_put_negative(HVgrab h, int on) {
  if (h == nullptr) return kEInvalidArg;
  h->set_negative(on != 0);
  return kSOk;
}

int vgrab_has_still(HVgrab h) { return SourceSays(h, &Source::HasOwnStills); }

// The check relies on the accepted formats lying between kVgrabRgb24 and kVgrabRgb48. The handle
// keeps the format whatever the source then answers, and that answer is the result.
int32_t vgrab_put_capture(HVgrab h, int32_t format) {
  if (h == nullptr || format < kVgrabRgb24 || format > kVgrabRgb48) return kEInvalidArg;
  h->set_capture_format(format);
  return OnSource(h, [&](Source& s) { return s.PutCaptureFormat(format); });
}

int vgrab_en_isp(HVgrab h) { return SourceSays(h, &Source::EngineProcesses); }

// Mode 0 to 2 and run 0 to 4 are accepted. Both are only noted on the handle for vgrab_get_trigger
// to read back; the source is not called.
int32_t vgrab_put_trigger(HVgrab h, int32_t mode, int32_t run) {
  if (h == nullptr || mode < 0 || mode > 2 || run < 0 || run > 4) return kEInvalidArg;
  h->set_trigger(mode, run);
  return kSOk;
}

int32_t vgrab_get_trigger(HVgrab h, int32_t* mode, int32_t* run) {
  if (h == nullptr || mode == nullptr || run == nullptr) return kEInvalidArg;
  *mode = h->trigger_mode();
  *run = h->trigger_run();
  return kSOk;
}

// On a source without playback this answers kENotImpl and *speed is not written.
int32_t vgrab_get_speed(HVgrab h, int32_t* speed) {
  if (speed == nullptr) return kEInvalidArg;
  return OnPlayback(h, [&](Playback& p) {
    *speed = p.Speed();
    return kSOk;
  });
}
int32_t vgrab_put_speed(HVgrab h, int32_t speed) {
  return OnPlayback(h, [&](Playback& p) { return p.PutSpeed(speed); });
}
int32_t vgrab_step(HVgrab h) {
  return OnPlayback(h, [&](Playback& p) { return p.Step(); });
}
// Says whether there is a length to seek in. Lengths are in units of 100 ns, so a two-second file
// gives 20000000 and the answer 1. When the source has no playback or fails, d stays 0, and a
// non-null `duration` still receives that 0.
int vgrab_get_seek(HVgrab h, int64_t* duration) {
  int64_t d = 0;
  OnPlayback(h, [&](Playback& p) {
    d = p.Duration100ns();
    return kSOk;
  });
  if (duration != nullptr) *duration = d;
  return d > 0 ? 1 : 0;
}
// In units of 100 ns, as the duration is: one second in is 10000000.
int32_t vgrab_get_pos(HVgrab h, int64_t* position) {
  if (position == nullptr) return kEInvalidArg;
  return OnPlayback(h, [&](Playback& p) {
    *position = p.Position100ns();
    return kSOk;
  });
}
int32_t vgrab_put_pos(HVgrab h, int64_t position) {
  return OnPlayback(h, [&](Playback& p) { return p.PutPosition100ns(position); });
}
int32_t vgrab_put_codec(HVgrab h, uint32_t fourcc) {
  return OnSource(h, [&](Source& s) { return s.PutCodec(fourcc); });
}

int32_t vgrab_get_frameinfo(HVgrab h, FrameInfo* info) {
  if (h == nullptr || info == nullptr) return kEInvalidArg;
  // The local shared pointer keeps this frame alive during the copy, even if the frame thread
  // publishes a newer one meanwhile. Until a first frame is published there is nothing to
  // describe, hence kEFail.
  const PublishedPtr newest = h->Newest();
  if (newest == nullptr) return kEFail;
  std::memcpy(info, &newest->frame->info, sizeof(FrameInfo));
  return kSOk;
}

int vgrab_draw_buffered(HVgrab h) {
  if (h == nullptr) return 0;
  // Held by a shared pointer of its own, so the painter outlives the Any() call even if
  // SetOverlays replaces it. An attached painter with nothing to paint still answers 0.
  const std::shared_ptr<OverlayPainter> overlays = h->Overlays();
  return overlays != nullptr && overlays->Any() ? 1 : 0;
}
