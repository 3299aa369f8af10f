// The one road by which the program writes a picture through Rastio, applying the
// user's choices about which capture details may go into the file.
#pragma once

#include <string>

#include "rastio/rastio.h"

class ProfileStore;

namespace kestrix {

class MetadataStore;

// Pictures above this many pixels show the wait cursor while they are written.
inline constexpr long long kWaitCursorPixels = 5'242'880;

// Writes `dib` to `path`. With `info`: its time stamp is cleared unless the metadata
// field "timestamp" is enabled, and its mono flag is cleared when "Settings"
// "CaptureMono" is 0. Answers Rastio_Save's result; 0 for a null picture.
int SaveImageFile(const std::string& path, const BITMAPINFOHEADER* dib, ImageInfo* info, bool allow_wait_cursor,
                  const MetadataStore& metadata, const ProfileStore& profile);

}  // namespace kestrix
