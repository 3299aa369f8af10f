/*
 * Edits the caller's `info` by the user's settings, then hands it with the picture to Rastio_Save,
 * under a wait cursor for large pictures.
 */
#include "save_image_file.h"

#include <QApplication>
#include <QCursor>

#include <cstdlib>

#include "imaging/metadata_store.h"
#include "profile_store.h"

namespace kestrix {

int SaveImageFile(const std::string& path, const BITMAPINFOHEADER* dib, ImageInfo* info, bool allow_wait_cursor,
                  const MetadataStore& metadata, const ProfileStore& profile) {
  if (dib == nullptr) return 0;
  // Widened before multiplying, as the product can pass 32 bits; a top-down DIB has a negative
  // height, hence the absolute value.
  const long long pixels = std::llabs(static_cast<long long>(dib->biWidth) * dib->biHeight);
  // Override cursors need a QApplication; under a plain core application the cast gives null.
  const bool wait = allow_wait_cursor && pixels > kWaitCursorPixels && qobject_cast<QApplication*>(qApp);
  if (wait) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (info) {
    if (info->TimeStamp() != 0 && !metadata.Enabled("timestamp")) info->SetTimeStamp(0);
    if (profile.GetProfileInt("Settings", "CaptureMono", 1) == 0) info->monoFlag = 0;
  }
  const int result = Rastio_Save(path.c_str(), dib, info);
  if (wait) QApplication::restoreOverrideCursor();
  return result;
}

}  // namespace kestrix
