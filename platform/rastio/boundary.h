// The edge of every exported Rastio function: runs the body, turns any failure into
// the documented null/0 result and the error text of the ImageInfo.
#pragma once

#include "rastio/dib_block.h"
#include "rastio/image_info.h"
#include "rastio/tft_format.h"

#include <new>
#include <string>

namespace rastio {

inline void SetErrorText(ImageInfo* info, const std::string& text) {
  if (info) SetFieldText(info->errorText, text);
}

template <typename Result, typename Body>
Result AtBoundary(ImageInfo* info, Result failed, Body body) noexcept {
  try {
    return body();
  } catch (const Failure& e) {
    SetErrorText(info, e.what());
  } catch (const tft::Error& e) {
    SetErrorText(info, e.what());
  } catch (const std::bad_alloc&) {
    SetErrorText(info, "Not enough memory; close other pictures and try again.");
  } catch (const std::exception& e) {
    SetErrorText(info, std::string("The picture could not be processed: ") + e.what());
  } catch (...) {
    SetErrorText(info, "The picture could not be processed.");
  }
  return failed;
}

}  // namespace rastio
