#pragma once
// Dyeing a picture or every live frame with a dye colour: the tint itself, the
// command and its update rule, and the live frame hook the capture engine calls.
// Colour Composite: which views give channels, holding them busy, and the hand-over
// to the composite dialogs.

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/dib.h"
#include "view/view_services.h"

namespace kestrix {

class CScopeView;
struct LiveSourceRef;

inline constexpr int kCmdColourComposite = 31409;
inline constexpr int kCmdDyeing = 31663;
// The dye-selection dialog (the dialog hook's value: the colour in, the choice or -1 out).
inline constexpr int kDyeChoiceDialog = 1081;

// Multiplies every sample by the dye's channel / 255, truncated: rows bottom-up,
// `stride` bytes apart, pixels of `bytesPerPixel` bytes (3 or 4: byte samples, the
// fourth byte kept; 6: 16-bit samples), blue first. Colour 0x00BBGGRR.
void TintRows(uint8_t* rows, int width, int height, size_t stride, int bytesPerPixel, uint32_t colour);
// Tints a picture: palette entries, or the pixels of 24-, 32-bit and deep pictures.
// False (unchanged) for other forms (16 bits among them).
bool TintPicture(Dib& picture, uint32_t colour);

std::optional<bool> DyeingEnabled(const CScopeView& view, int command);
// Runs Dyeing; false for other commands.
bool RunDyeing(CScopeView& view, int command);

// The live frame hook: (view, rows, width, height, bits per sample, 0). Reads the
// view's dye once per frame; off (-1) leaves the frame alone.
void LiveDyeHook(void* view, void* rows, int32_t width, int32_t height, int32_t bits, int32_t reserved);
// Takes a live view's dye hook off its engine (waiting for a frame in flight) and
// switches dyeing off; nothing while dyeing is off or the engine is gone with it.
void WithdrawLiveDyeing(CScopeView& view);

// A picture that can be a composite channel: 24 bits, the deep forms, or 8 bits with
// the identity grey palette.
bool IsCompositeChannelImage(const Dib* picture);

// Whether a view's frame holds its picture for a composite (such a frame refuses to
// close and the view to be dyed); false for a view without a frame.
bool CompositeBusy(const CScopeView& view);
// The composite is done with a channel's view: its frame may close again.
void ReleaseCompositeChannel(CScopeView& view);

// The channels a composite takes: in the open image views' order, every view with a
// qualifying picture of the reference's size whose frame is free. `reference` null
// (the thumbnail view's call): the first qualifying view's picture.
std::vector<CompositeChannel> CompositeChannels(const ViewServices& services, const CScopeView* reference);
// Whether a live composite's source gives one channel: engine devices of the FBS or
// SAM family or with grey output; every other source.
bool LiveCompositeMonoSource(const LiveSourceRef& source);

std::optional<bool> ColourCompositeEnabled(const CScopeView& view, int command);
// Runs Colour Composite; false for other commands.
bool RunColourComposite(CScopeView& view, int command);
// The command given for the open image views by a window that is not one of them.
bool ColourCompositeOfImagesEnabled(const ViewServices& services);
void RunColourCompositeOfImages(const ViewServices& services);

}  // namespace kestrix
