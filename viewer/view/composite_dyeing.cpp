/*
 * Multiplies pictures and live frames by a dye colour, and gathers open pictures as channels of a
 * colour composite. RunDyeing and RunColourComposite first ask their enabling functions, then
 * branch on live or image view. For a live view the shared state is the dye value in the view: the
 * command stores it and registers LiveDyeHook, which reads it on the engine's call. For images it
 * is the frame's busyLock: ImageComposite sets it, CompositeBusy keeps dyeing and further
 * composites off the view, and ReleaseCompositeChannel clears it.
 */
#include "view/composite_dyeing.h"

#include <cstdio>
#include <cstring>

#include "foundation/profile_store.h"
#include "view/command_frame.h"
#include "view/live_geometry.h"
#include "view/scaled_cache.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "xlate.h"

namespace kestrix {

namespace {

bool ImageDyeKind(unsigned kind) { return kind == kImageKind || kind == kSerKind || kind == kStitchKind || kind == kEdfKind; }

// Null both when no engine service is set and when the service has no engine for this view, so
// callers test the result before using it.
HVgrab EngineOf(const CScopeView& v) {
  const auto& engine = v.Services().live.engine;
  return engine ? engine(&v) : nullptr;
}

// Null when the view has no parent or a parent of another class. ImageComposite uses the result
// untested because CompositeChannels has already left such views out.
CScopeFrame* FrameOf(const CScopeView& v) { return qobject_cast<CScopeFrame*>(v.parentWidget()); }

bool CompositeDialogOpen(const ViewServices& s) {
  return (s.composite.liveOpen && s.composite.liveOpen()) || (s.composite.imageOpen && s.composite.imageOpen());
}

bool LiveCompositeOpen(const ViewServices& s) { return s.composite.liveOpen && s.composite.liveOpen(); }

std::vector<CScopeView*> OpenImageViews(const ViewServices& s) {
  return s.openImageViews ? s.openImageViews() : std::vector<CScopeView*>{};
}

// A view that can give its picture to a composite.
bool QualifyingView(const CScopeView& v) {
  return ImageDyeKind(v.Kind()) && v.HasImage() && IsCompositeChannelImage(&v.Picture());
}

bool SameSize(const Dib& a, const Dib& b) { return a.width() == b.width() && a.height() == b.height(); }

void LiveComposite(CScopeView& v) {
  const ViewServices& s = v.Services();
  // The composite reads the frames untinted.
  WithdrawLiveDyeing(v);
  LiveCompositeSetup setup;
  setup.frame = v.parentWidget();
  // Without a scope frame there is no source to ask, and monoSource keeps its default.
  if (const CScopeFrame* frame = FrameOf(v)) setup.monoSource = LiveCompositeMonoSource(frame->liveSource);
  const LiveGeometry& g = TheLiveGeometry();
  setup.width = GetLiveWidth(g);
  setup.height = GetLiveHeight(g);
  // The black 24-bit picture of the live size that the live composite fills.
  setup.result = DibAllocateZeroed(setup.width, setup.height, 24);
  if (!setup.result || !s.composite.openLive) return;
  s.composite.openLive(&v, std::move(setup));
}

void ImageComposite(const ViewServices& s, const CScopeView* reference) {
  std::vector<CompositeChannel> channels = CompositeChannels(s, reference);
  // Empty when the reference does not qualify or the matching views are busy; no dialog opens
  // then.
  if (channels.empty()) return;
  // The locks are set before openImage runs, so the channels already count as busy while the
  // dialog is being set up. When it returns true they stay set until ReleaseCompositeChannel is
  // called for each view.
  for (const CompositeChannel& c : channels) FrameOf(*c.view)->busyLock = true;
  if (s.composite.openImage && s.composite.openImage(channels)) return;
  // No dialog holds them: the frames must not stay unclosable.
  for (const CompositeChannel& c : channels) ReleaseCompositeChannel(*c.view);
}

// The dye-selection dialog preset with the last choice; the choice, or none when cancelled.
std::optional<uint32_t> ChooseDye(CScopeView& v) {
  const ViewServices& s = v.Services();
  // The default 0xFF is full red, because the lowest byte of the colour is red. It also serves
  // when there is no profile.
  int value = s.profile ? s.profile->GetProfileInt("Settings", "DyeColor", 0xFF) : 0xFF;
  // `value` carries the preset in and the choice out; a negative one counts as cancelled even if
  // the dialog reports success. The hook is called untested because DyeingEnabled refuses the
  // command without it.
  if (!s.pictureDialogs.run(kDyeChoiceDialog, &v, v.MutablePicture(), PreviewRepaint, value) || value < 0)
    return std::nullopt;
  if (s.profile) s.profile->WriteProfileInt("Settings", "DyeColor", value);
  // With the top byte cleared the colour is never negative as an int32_t, so it cannot be mistaken
  // for the -1 that means off.
  return uint32_t(value) & 0xFFFFFF;
}

void LiveDyeing(CScopeView& v) {
  HVgrab engine = EngineOf(v);
  // Given again, the command switches dyeing off without asking.
  if (v.LiveDye().load() != -1) {
    WithdrawLiveDyeing(v);
    return;
  }
  if (LiveCompositeOpen(v.Services())) return;
  const std::optional<uint32_t> dye = ChooseDye(v);
  if (!dye || !engine) return;
  // Stored before the hook is registered, so the first hooked frame already finds the colour.
  v.LiveDye().store(int32_t(*dye));
  vgrab_frame_pre(engine, 1, LiveDyeHook, &v);
}

void PictureDyeing(CScopeView& v) {
  // 16-bit pictures are turned away before the dialog, since TintPicture has no form for them.
  if (!v.IsEditable() || CompositeBusy(v) || v.Picture().bitCount() == 16) return;
  const std::optional<uint32_t> dye = ChooseDye(v);
  if (!dye) return;
  // Has to come before the tint, which overwrites the picture in place and, being truncated,
  // cannot be reversed.
  EnsureOriginalSnapshot(v);
  if (!TintPicture(v.MutablePicture(), *dye)) return;
  char name[120];
  // The step name lists red, green, blue: dye 0x00FF8040 ends in "64, 128, 255". A long
  // translation is cut to fit the buffer, terminator included.
  std::snprintf(name, sizeof name, "%s: %u, %u, %u", xlate_string("ids_dyv"), *dye & 0xFF, (*dye >> 8) & 0xFF,
                (*dye >> 16) & 0xFF);
  PushViewUndoStep(v, name);
  v.OnImageChanged(true);
}

}  // namespace

void TintRows(uint8_t* rows, int width, int height, size_t stride, int bytesPerPixel, uint32_t colour) {
  const uint32_t factor[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};  // blue, green, red
  for (int y = 0; y < height; ++y) {
    uint8_t* row = rows + size_t(y) * stride;
    if (bytesPerPixel == 6) {
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) {
          uint16_t sample;
          // Copied through a local because a byte row gives no promise of 16-bit alignment.
          std::memcpy(&sample, row + size_t(x) * 6 + size_t(c) * 2, 2);
          // The largest product, 65535 * 255, fits in 32 bits, and the quotient never exceeds
          // 65535.
          sample = uint16_t(sample * factor[c] / 255);
          std::memcpy(row + size_t(x) * 6 + size_t(c) * 2, &sample, 2);
        }
      }
      continue;
    }
    for (int x = 0; x < width; ++x) {
      uint8_t* p = row + size_t(x) * size_t(bytesPerPixel);
      // A sample of 200 with factor 128 gives 25600 / 255 = 100. Touching three bytes per pixel
      // leaves the fourth byte of a 32-bit pixel and the row padding as they were.
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] * factor[c] / 255);
    }
  }
}

bool TintPicture(Dib& picture, uint32_t colour) {
  if (!picture) return false;
  const int bits = picture.bitCount();
  // Up to 8 bits the pixels are palette indexes, so the colours are changed in the table and the
  // rows stay untouched. Tints add up: a second dye multiplies the result of the first.
  if (bits <= 8) {
    RGBQUAD* table = DibColours(picture);
    const uint16_t count = DibPaletteCount(picture);
    if (!table || count == 0) return false;
    for (uint16_t i = 0; i < count; ++i) {
      table[i].rgbRed = uint8_t(table[i].rgbRed * (colour & 0xFF) / 255);
      table[i].rgbGreen = uint8_t(table[i].rgbGreen * ((colour >> 8) & 0xFF) / 255);
      table[i].rgbBlue = uint8_t(table[i].rgbBlue * ((colour >> 16) & 0xFF) / 255);
    }
    return true;
  }
  // Each form by its own pixel size and padded rows: a 32-bit picture is byte samples
  // in four-byte pixels, not the 16-bit samples a third of its bit count would mean.
  const int bytesPerPixel = bits == 24 ? 3 : bits == 32 ? 4 : DibIsDeepBitCount(bits) ? 6 : 0;
  if (bytesPerPixel == 0) return false;
  TintRows(DibGetBits(picture), int(picture.width()), int(picture.height()), DibStride(picture), bytesPerPixel,
           colour);
  return true;
}

void LiveDyeHook(void* view, void* rows, int32_t width, int32_t height, int32_t bits, int32_t) {
  // A single load gives the whole frame one colour even if the dye changes meanwhile. Relaxed
  // order is enough because no other data is published along with the value.
  const int32_t dye = static_cast<CScopeView*>(view)->LiveDye().load(std::memory_order_relaxed);
  if (dye < 0 || !rows || width <= 0 || height <= 0) return;
  const int bytesPerPixel = bits <= 8 ? 3 : 6;
  // Rows are padded to four bytes: two pixels of 3 bytes are 48 bits, (48 + 31) / 32 = 2 words, so
  // 8 bytes.
  const size_t stride = (size_t(width) * size_t(bytesPerPixel) * 8 + 31) / 32 * 4;
  TintRows(static_cast<uint8_t*>(rows), width, height, stride, bytesPerPixel, uint32_t(dye));
}

void WithdrawLiveDyeing(CScopeView& v) {
  if (v.LiveDye().load() == -1) return;
  // Switched off first, so frames that still reach the hook before it is removed pass through
  // unchanged.
  v.LiveDye().store(-1);
  if (HVgrab engine = EngineOf(v)) vgrab_frame_pre(engine, 0, LiveDyeHook, &v);
}

std::optional<bool> DyeingEnabled(const CScopeView& v, int command) {
  if (command != kCmdDyeing) return std::nullopt;
  if (!v.Services().pictureDialogs.run) return false;
  if (IsLiveKind(v.Kind())) {
    if (LiveCompositeOpen(v.Services())) return false;
    HVgrab engine = EngineOf(v);
    // A dye that is set keeps the command enabled even without a frame source, so that it can
    // still be switched off.
    return v.LiveDyeColour() != -1 || (engine && vgrab_fsource(engine) != 0);
  }
  return ImageDyeKind(v.Kind()) && v.IsEditable() && !CompositeBusy(v);
}

bool RunDyeing(CScopeView& v, int command) {
  if (command != kCmdDyeing) return false;
  // A disabled command still returns true: it belongs here, and the caller should not look for
  // another handler.
  if (DyeingEnabled(v, command) != true) return true;
  if (IsLiveKind(v.Kind())) {
    LiveDyeing(v);
  } else {
    PictureDyeing(v);
  }
  return true;
}

bool IsCompositeChannelImage(const Dib* picture) {
  if (!picture || picture->empty()) return false;
  const int bits = picture->bitCount();
  // Dyeing an 8-bit picture with anything but white changes its grey palette, so it no longer
  // qualifies as a channel.
  return bits == 24 || DibIsDeepBitCount(bits) || (bits == 8 && IsGrayPaletteDib(*picture));
}

bool CompositeBusy(const CScopeView& v) {
  const CScopeFrame* frame = FrameOf(v);
  return frame && frame->busyLock;
}

void ReleaseCompositeChannel(CScopeView& v) {
  if (CScopeFrame* frame = FrameOf(v)) frame->busyLock = false;
}

std::vector<CompositeChannel> CompositeChannels(const ViewServices& s, const CScopeView* reference) {
  const std::vector<CScopeView*> views = OpenImageViews(s);
  const Dib* size = nullptr;
  if (reference) {
    // A reference that does not qualify leaves `size` null and the list empty; no other view takes
    // its place.
    if (QualifyingView(*reference)) size = &reference->Picture();
  } else {
    for (const CScopeView* v : views)
      if (QualifyingView(*v)) {
        size = &v->Picture();
        break;
      }
  }
  std::vector<CompositeChannel> channels;
  if (!size) return channels;
  for (CScopeView* v : views) {
    // A busy view already gives its picture to a composite; one without a frame
    // could not be held while the composite uses it.
    if (!QualifyingView(*v) || !SameSize(v->Picture(), *size) || !FrameOf(*v) || CompositeBusy(*v)) continue;
    // The channel points at the view's own picture, not a copy, so the view must outlive the
    // composite's use of it. The name stands in for an empty path.
    channels.push_back({v, v->Path().isEmpty() ? v->Name() : v->Path(), &v->MutablePicture(), v->Resolution()});
  }
  return channels;
}

bool LiveCompositeMonoSource(const LiveSourceRef& source) {
  if (source.kind != 3) return true;
  // The engine is asked only for kind 3 with another sub-kind, so the other sources may come
  // without one.
  return source.subKind == 1 || source.subKind == 3 || vgrab_get_chrome(source.engine) != 0;
}

std::optional<bool> ColourCompositeEnabled(const CScopeView& v, int command) {
  if (command != kCmdColourComposite) return std::nullopt;
  const ViewServices& s = v.Services();
  if (CompositeDialogOpen(s)) return false;
  if (IsLiveKind(v.Kind())) {
    HVgrab engine = EngineOf(v);
    return engine && vgrab_fsource(engine) != 0;
  }
  if (ImageDyeKind(v.Kind())) return QualifyingView(v) && !CompositeBusy(v);
  // A window that is neither live nor an image view has no picture to judge, so the open image
  // views decide.
  return ColourCompositeOfImagesEnabled(s);
}

bool RunColourComposite(CScopeView& v, int command) {
  if (command != kCmdColourComposite) return false;
  if (ColourCompositeEnabled(v, command) != true) return true;
  if (IsLiveKind(v.Kind())) {
    LiveComposite(v);
  } else {
    // With a null reference the first qualifying view sets the size.
    ImageComposite(v.Services(), ImageDyeKind(v.Kind()) ? &v : nullptr);
  }
  return true;
}

// Stricter than CompositeChannels, which skips pictures that do not fit: here one open picture of
// another size or form disables the command. With 640x480 and 800x600 open it is off, though an
// image view of either size could still start a composite. Views without an image are passed over,
// and an empty list gives false.
bool ColourCompositeOfImagesEnabled(const ViewServices& s) {
  if (CompositeDialogOpen(s)) return false;
  const Dib* first = nullptr;
  bool anyQualifies = false;
  for (const CScopeView* v : OpenImageViews(s)) {
    if (!v->HasImage()) continue;
    if (!IsCompositeChannelImage(&v->Picture())) return false;
    if (!first) first = &v->Picture();
    if (!SameSize(v->Picture(), *first)) return false;
    anyQualifies = true;
  }
  return anyQualifies;
}

void RunColourCompositeOfImages(const ViewServices& s) {
  if (ColourCompositeOfImagesEnabled(s)) ImageComposite(s, nullptr);
}

}  // namespace kestrix
