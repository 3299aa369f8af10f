// The regions the live view draws while the groups that edit them are expanded.
#include <QAbstractButton>

#include "camera_base_dialog.h"
#include "camera_pane.h"
#include "camera_panes.h"

namespace kestrix::camera {

void CCameraPane::PostRegion(bool show, int64_t region) const {
  if (setup_.postToMainFrame) setup_.postToMainFrame(kRegionMessage, show ? 1 : 0, region);
}

// False also covers a missing dialog, one without a window and a control that is no button, so
// callers hide the region in those cases.
bool CCameraPane::BoxChecked(std::string_view className, int box) const {
  const CCameraBaseDlg* dlg = Dialog(className);
  if (dlg == nullptr || !dlg->HasWindow()) return false;
  const auto* button = qobject_cast<const QAbstractButton*>(FindControl(*dlg, box));
  return button != nullptr && button->isChecked();
}

// Compares the group's state with the cached one, where 1 is collapsed and 0 expanded, and stores
// the new value. True means it changed, so asking twice answers once: with a cached 1 and the
// group open, the first call stores 0 and returns true, the second returns false.
bool CCameraPane::TakeState(CachedState which, int index) {
  const int now = Expanded(index) ? 0 : 1;
  if (cached_[which] == now) return false;
  cached_[which] = now;
  return true;
}

const char* CCameraPane::EngineWhiteBalanceClass() const {
  // The order decides when several bits are set: 0x018 gives the SAM dialog and 0x010 the HIS one,
  // while a HIS device with 0x002 alone falls through to the last.
  if (state_.familyFlags & kFamilySam) return "CCameraWBSamDlg";
  if (state_.familyFlags & kFamilyHisExtended) return "CCameraWBHisDlg";
  return "CCameraWBFbsNxpDlg";
}

// Posts a region when its group's state differs from the cache, so opening one group does not post
// the others again. The dialogs are told of the layout at the end whether or not a state changed.
void CCameraPane::SyncRegionStates() {
  const int v = state_.panelVariant;
  const auto histogram = [this] {
    if (CCameraBaseDlg* dlg = Dialog("CCameraHistogramDlg"); dlg != nullptr && dlg->HasWindow())
      dlg->OnPaneLayoutChanged();
  };
  const TrackedIndexes& t = tracked_;
  if (v == 0 || IsTriggerVariant(v)) {
    if (TakeState(kWb, t.whiteBalance)) PostRegion(Expanded(t.whiteBalance) && state_.isColor, kRegionWhiteBalance);
    if (TakeState(kFocus, t.focusEfl)) PostRegion(Expanded(t.focusEfl), kRegionFocus);
    if (TakeState(kExposure, t.exposure)) PostAeRegionState();
    if (TakeState(kHistogram, t.histogram)) histogram();
    if (TakeState(kRoi, t.roi)) PostRegion(Expanded(t.roi), kRegionOfInterest);
    // Colour and monochrome cameras have separate indexes and cache entries, yet both post the
    // same black-balance region.
    if (state_.isColor) {
      if (TakeState(kBbColour, t.blackBalanceColour)) PostRegion(Expanded(t.blackBalanceColour), kRegionBlackBalance);
    } else if (TakeState(kBbMono, t.blackBalanceMono)) {
      PostRegion(Expanded(t.blackBalanceMono), kRegionBlackBalance);
    }
  } else if (v == 5 || v == 10 || v == 11 || v == 12 || v == 14) {
    if (state_.familyFlags & (kFamilySam | kFamilyHis)) {
      if (TakeState(kRoi, t.roi)) PostRegion(Expanded(t.roi), kRegionOfInterest);
      RefreshAfCache();
    }
    if (TakeState(kWb, t.whiteBalance)) {
      const char* wb = v == 11 ? "CCameraNetHisWBDlg" : v == 12 ? "CCameraWBSamDlg" : EngineWhiteBalanceClass();
      PostRegion(Expanded(t.whiteBalance) && BoxChecked(wb, 1463), kRegionWhiteBalance);
    }
    // TakeState comes first so that the cache follows the exposure group in the other variants of
    // this branch too, though the message is for 12. The histogram line tests the variant first
    // and leaves its cache entry alone elsewhere.
    if (TakeState(kExposure, t.exposure) && v == 12) PostSamAeRegionState();
    if (v == 12 && TakeState(kHistogram, t.histogram)) histogram();
  }
  ForEachDialog([](CCameraBaseDlg& dlg) { dlg.OnPaneLayoutChanged(); });
}

// Posts on every call: a collapsed group, or a variant that is neither 0 nor a trigger one, posts
// a hide. A trigger variant needs mode 0 as well as the box.
void CCameraPane::PostAeRegionState() {
  const int v = state_.panelVariant;
  bool show = false;
  if (Expanded(tracked_.exposure)) {
    if (v == 0)
      show = BoxChecked("CCameraExposureDlg", 1129);
    else if (IsTriggerVariant(v))
      show = BoxChecked(CaptureGroupClass(v), 1129) && TheTriggerState().Mode() == 0;
  }
  PostRegion(show, kRegionAutoExposure);
}

void CCameraPane::PostSamAeRegionState() {
  PostRegion(Expanded(tracked_.exposure) && BoxChecked("CCameraExposureFbsHisSamDlg", 1129), kRegionAutoExposure);
}

// A Varnix camera posts through its own method and leaves wb null, so the return below keeps it
// from posting a second time. Other cameras without a matching flag post nothing.
void CCameraPane::PostWbRegionState() {
  const char* wb = nullptr;
  if (state_.kind == kEngineDevice && (state_.familyFlags & (kFamilyFbs | kFamilyHis | kFamilySam | kFamilyHisExtended)))
    wb = EngineWhiteBalanceClass();
  else if (state_.kind == kVarnixCamera && (state_.varnixInfo.flags & 0x800))
    PostVarnixWbRegionState();
  if (wb == nullptr) return;
  PostRegion(Expanded(tracked_.whiteBalance) && BoxChecked(wb, 1463), kRegionWhiteBalance);
}

void CCameraPane::PostVarnixWbRegionState() const {
  // The group's own dialog, not the three-mode one by name: a camera with the
  // automatic switch as well gets the switch form, which has no "ROI", while the
  // three-mode dialog of an earlier camera keeps its window and its choice.
  const int group = tracked_.whiteBalance;
  // A collapsed group leaves dlg null, and the method still posts a hide, which clears a region
  // shown earlier.
  const auto* dlg = Expanded(group) ? dynamic_cast<const CCameraBaseDlg*>(GroupWindow(group)) : nullptr;
  const auto* roi = dlg != nullptr ? qobject_cast<const QAbstractButton*>(FindControl(*dlg, 1463)) : nullptr;
  PostRegion(roi != nullptr && roi->isChecked(), kRegionWhiteBalance);
}

// Posts the state after an attach whether or not it changed, so TakeState is not used. The
// expanded() tests read the cache, which must be up to date before the call.
void CCameraPane::PostAttachRegions() {
  const auto expanded = [this](CachedState which) { return cached_[which] == 0; };
  if (state_.kind == kOstrelCamera) {
    PostRegion(expanded(kFocus) && state_.caps.SupportAF, kRegionFocus);
    PostRegion(expanded(kWb) && state_.isColor, kRegionWhiteBalance);
    PostRegion(expanded(kRoi), kRegionOfInterest);
    PostRegion(expanded(state_.isColor ? kBbColour : kBbMono), kRegionBlackBalance);
    PostAeRegionState();
  } else if (state_.kind == kEngineDevice &&
             (state_.familyFlags & (kFamilyFbs | kFamilyHis | kFamilySam | kFamilyHisExtended))) {
    PostWbRegionState();
    if (state_.familyFlags & kFamilySam) PostSamAeRegionState();
    if (state_.familyFlags & (kFamilyHis | kFamilySam)) PostRegion(expanded(kRoi), kRegionOfInterest);
  } else if (state_.kind == kVarnixCamera && (state_.varnixInfo.flags & 0x800)) {
    PostWbRegionState();
  }
}

void CCameraPane::ExpandAllGroups(bool expand) {
  // The groups change first, because the sync compares their new state with the cache.
  CollapseAllGroups(!expand);
  SyncRegionStates();
}

}  // namespace kestrix::camera
