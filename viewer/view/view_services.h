#pragma once
// What an image view needs from parts of the program that come later: hooks
// grouped by owner. A hook left empty means that part is absent: nothing drawn,
// nothing counted, a save that cannot run answers failure.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "imaging/edition.h"
#include "view/view_activation.h"
#include "view/view_geometry.h"
#include "vgrab/vgrab.h"

class ProfileStore;
class QPainter;
class QWidget;
class QString;

namespace kestrix {

class CScopeView;

// How a URL's fetch ended: a failed transfer has been told to the user already (the
// transfer's own text); a cancelled one has not.
enum class UrlFetch { kFetched, kFailed, kCancelled };

struct ViewServices {
  Edition edition = Edition::kStandard;
  ProfileStore* profile = nullptr;  // the user's settings; null: defaults
  int debugLevel = 0;                     // 0..2, the timing lines
  int imageInterp = -1;                   // -1..4; 0 turns the scaled copy off
  int currentMouseMode = 0;               // the application's mouse mode
  std::function<uint32_t()> tickCount{};    // ms; empty: the platform clock

  // The list of open image views (image, SER, stitch and focus-stacking kinds).
  std::function<void(QWidget* view, int kind)> viewMade{};
  std::function<void(QWidget* view)> viewGone{};
  // Opening: the shell's URL test, the fetch of a URL's body, the zoom that fits a picture into
  // the main window, and the recent-file list.
  std::function<bool(const QString&)> isUrl{};
  std::function<UrlFetch(QWidget* parent, const std::string& url, std::vector<uint8_t>& body)> fetchUrl{};
  std::function<ZoomRatio(int width, int height)> fitZoom{};
  std::function<void(const QString& path)> fileRead{};
  // "CtrlZoom": the wheel zooms only with Ctrl held.
  bool ctrlZoom = false;
  // Zoom one step of the zoom-step table in (+1) or out (-1); empty: no table yet.
  std::function<void(CScopeView*, int direction)> zoomStep{};
  // The main toolbar's zoom box.
  std::function<void(ZoomRatio)> showZoom{};
  // Whether the view's frame is the active tab of its group (empty: always).
  std::function<bool(const CScopeView*)> inActiveTab{};

  struct Measurement {  // the layer container
    std::function<int(const CScopeView*)> visibleObjects{};
    std::function<void(CScopeView*, QPainter&)> draw{};
    std::function<void(CScopeView*, double resolution)> setResolution{};
    std::function<bool(CScopeView*, const std::vector<uint8_t>& block)> loadBlock{};
    std::function<bool(const CScopeView*)> hasCurrentLayer{};
  } measurement{};
  // Clears the application's pending image selection.
  std::function<void()> clearPendingSelection{};

  struct Counting {  // counting and segmentation
    std::function<int64_t(const Dib&)> segmentationInit{};  // 0: failed
    std::function<void(int64_t)> segmentationFini{};
    std::function<void(int64_t, const Dib&, int serial)> splitAdd{};
    // The count result pane follows the active still view (null: none).
    std::function<void(CScopeView*)> pointCountPane{};
    // The segmentation area follows the view's selection.
    std::function<void(CScopeView*)> updateSegmentationRoi{};
  } counting{};

  struct Analysis {  // profile window and histogram pane
    std::function<void(const HistogramFeed&)> histogram{};
    std::function<void(CScopeView*)> pointProfileWindow{};
    // Whether the profile window exists, is visible and shows the view; its recompute.
    std::function<bool(const CScopeView*)> profileShows{};
    std::function<void()> updateProfile{};
  } analysis{};

  struct Live {  // the live frame's capture source
    // The engine handle of the view's frame; null while no source is open.
    std::function<HVgrab(const CScopeView*)> engine{};
  } live{};

  struct Browsing {  // the mirrors of live views
    std::function<void(CScopeView*)> refreshMirrors{};
  } browsing{};

  struct Saving {  // the view's save roads
    std::function<bool(CScopeView*)> saveDocument{};
    std::function<bool(CScopeView*, const std::string& path, const uint8_t* format)> saveForBatch{};
  } saving{};
};

// The program's hooks; tests and start-up install them.
ViewServices& TheViewServices();

}  // namespace kestrix
