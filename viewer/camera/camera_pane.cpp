/*
 * Fills a docked task pane with the device list and the camera dialogs of one panel variant, and
 * swaps those groups when an attached camera calls for others. Panel variant, colour mode, format
 * class and capability flags decide the groups: they are read from the profile at construction,
 * overwritten by the probe during an attach, and written back before a rebuild. The dialogs are
 * made once in the constructor and outlive the groups that show them. They share state_, so it is
 * updated before they are told of a change. Create has to run before a camera attaches, because a
 * rebuild keeps the device group it adds.
 */
#include "camera_pane.h"

#include <QEvent>

#include <algorithm>
#include <cstring>
#include <string>

#include "camera_attach.h"
#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "dialog_registry.h"
#include "profile_store.h"
#include "icam_camera_calls.h"
#include "themed_icon.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

// This section holds the values that decide the groups and the collapsed flags; the sidebar
// section below holds visibility, keyed by the bare group id.
constexpr char kPaneSection[] = "CameraPane";
constexpr char kSidebarSection[] = "CameraSidebar";

// Keyed by group id and not by pane index, so a stored state follows its group when a variant
// places it elsewhere: id 7 gives "Collapse7".
std::string CollapseValueName(uint32_t groupId) { return "Collapse" + std::to_string(groupId); }

}  // namespace

// Unset queries get their defaults here, so the attach code calls engineProbe and varnixDevice
// without testing them. The profile is read last, after the device blocks are cleared, and
// supplies the variant that Create builds.
CCameraPane::CCameraPane(CameraPaneSetup setup, QWidget* parent)
    : CMFCTasksPaneEx(parent), setup_(std::move(setup)) {
  if (!setup_.engineProbe) {
    setup_.engineProbe = [](uint64_t engine, uint32_t familyFlags) {
      return GatherEngineAnswers(EngineCalls(engine), familyFlags);
    };
  }
  if (!setup_.varnixDevice) setup_.varnixDevice = [this](void* handle) { return setup_.varnix.Device(handle); };
  for (const DialogClassInfo& info : CameraDialogClasses()) {
    // A class without a registry or factory still gets an entry, holding null. Dialog() then
    // answers null and AddDialogGroup leaves that group out.
    std::unique_ptr<CCameraBaseDlg> dlg =
        setup_.registry != nullptr ? setup_.registry->Create(info.className, &state_) : nullptr;
    if (dlg != nullptr) dlg->SetOwner(this);
    dialogs_.emplace_back(info.className, std::move(dlg));
  }
  // 1 means collapsed, which is also what FillCachedStates takes an absent group to be.
  cached_.fill(1);
  state_.ClearDeviceBlocks();
  ReadProfile();
  StartAfTimer();
}

CCameraPane::~CCameraPane() {
  // The dialogs are ours, not their groups': take the groups down first, then the
  // dialogs in the reverse order of their making, while they can still reach the
  // camera they had.
  while (GroupCount() > 0) RemoveGroup(GroupCount() - 1);
  while (!dialogs_.empty()) dialogs_.pop_back();
  // Last, because dialogs may hold callbacks on these calls.
  ostrelCalls_.reset();
}

// The current values of state_ serve as defaults, so a missing entry changes nothing except the
// variant, whose default comes from the branding word.
void CCameraPane::ReadProfile() {
  const ProfileStore& p = *setup_.profile;
  const int brandingDefault = VariantOfBrandingWord(setup_.sidebarWord.toStdString());
  state_.panelVariant =
      ChoosePanelVariant(brandingDefault, p.GetProfileInt(kPaneSection, "DeviceType", brandingDefault),
                         setup_.astronomy);
  // Keeps a damaged or foreign entry in range: a stored 9 becomes 3 and a stored -1 becomes 0.
  state_.formatClass =
      uint8_t(std::clamp(p.GetProfileInt(kPaneSection, "FormatType", state_.formatClass), 0, 3));
  state_.isColor = p.GetProfileInt(kPaneSection, "ColorMode", state_.isColor) != 0 ? 1 : 0;
  for (const CapabilityField& field : kCapabilityFields) {
    int& value = state_.caps.*field.member;
    const int read = p.GetProfileInt(kPaneSection, field.name, value);
    // Two flags are more than yes or no: SupportCG is a level from 0 to 3, and SupportHardwareBin
    // is kept exactly as stored. The others are reduced to 0 or 1, so that comparing old and new
    // flags does not see a difference between, say, 1 and 5.
    if (field.member == &CapabilityFlags::SupportCG)
      value = std::clamp(read, 0, 3);
    else if (field.member == &CapabilityFlags::SupportHardwareBin)
      value = read;
    else
      value = read != 0 ? 1 : 0;
  }
  // With the previous values equal to the loaded ones, nothing counts as changed until a probe
  // alters the state.
  previousCaps_ = state_.caps;
  previousVariant_ = state_.panelVariant;
  previousFormatClass_ = state_.formatClass;
  previousIsColor_ = state_.isColor;
}

CCameraBaseDlg* CCameraPane::Dialog(std::string_view className) const {
  for (const auto& [name, dlg] : dialogs_)
    if (name == className) return dlg.get();
  return nullptr;
}

void CCameraPane::Create() {
  SetRedraw(false);
  SetCaption(xlate_qstring("ids_camera"));
  // The index is kept because rebuilds remove what lies behind this group, and RefreshCameraList
  // does nothing while it is -1.
  deviceGroup_ = AddGroup(xlate_qstring("ids_cameralist"), ThemedIcon(kDeviceListCaptionIcon));
  RefreshCameraList({});
  BuildGroups();
  SetRedraw(true);
  // Needs the finished groups, since it goes through them by index and reads their ids.
  RestoreCollapsedStates();
}

bool CCameraPane::VisibleInSidebar(int groupId) const {
  if (groupId == kExposureGroup) return true;  // exposure and gain cannot be hidden
  const bool hiddenByDefault =
      std::find(setup_.hiddenGroups.begin(), setup_.hiddenGroups.end(), groupId) != setup_.hiddenGroups.end();
  // A stored choice wins over the branding: a group hidden by default appears once its entry is
  // nonzero.
  return setup_.profile->GetProfileInt(kSidebarSection, std::to_string(groupId), hiddenByDefault ? 0 : 1) != 0;
}

// Answers the new pane index, or -1 when the group is hidden, has no dialog or its window cannot
// be made. Callers may store the -1 as it is, since the tracked indexes use it for absent.
// Visibility is tested first, so a hidden group costs no window.
int CCameraPane::AddDialogGroup(std::string_view className, int templateId, const char* captionKey, int icon,
                                int groupId) {
  if (!VisibleInSidebar(groupId)) return -1;
  CCameraBaseDlg* dlg = Dialog(className);
  if (dlg == nullptr || !dlg->CreateFromTemplate(templateId, this)) return -1;
  const int index = AddGroup(xlate_qstring(captionKey), ThemedIcon(icon));
  // The group id travels as the group's data; IndexOfGroup and the collapse entries find the group
  // by it.
  AddWindow(index, dlg, dlg->height(), uint32_t(groupId));
  return index;
}

void CCameraPane::Track(camera::Track track, std::string_view className, int index) {
  TrackedIndexes& t = tracked_;
  switch (track) {
    case Track::kNone: break;
    case Track::kWhiteBalance: t.whiteBalance = index; break;
    case Track::kExposure: t.exposure = index; break;
    case Track::kHistogram: t.histogram = index; break;
    case Track::kRoi: t.roi = index; break;
    case Track::kBlackBalanceColour: t.blackBalanceColour = index; break;
    case Track::kBlackBalanceMono: t.blackBalanceMono = index; break;
    case Track::kCooling: t.cooling = index; break;
    case Track::kLightSource: t.lightSource = index; break;
    // Several focus dialogs share this one track, so the class name picks the index to set.
    case Track::kFocus:
      if (className == "CCameraEflDlg") t.focusEfl = index;
      else if (className == "CCameraAfDlg") t.focusAf = index;
      else if (className == "CCameraAfdmDlg") t.focusAfdm = index;
      else if (className == "CCameraMotorDlg") t.focusMotor = index;
      break;
  }
}

// Gives the two power frequency dialogs the exposure dialog they work with, or null when clearing.
// The pointers are not owned, and RebuildGroups clears them before it takes the groups down.
void CCameraPane::LinkPowerFrequencyDialogs(bool clear) {
  const int v = state_.panelVariant;
  const std::span<const BuilderRow> rows = BuilderRows(v);
  CCameraBaseDlg* exposure = nullptr;  // of CCameraLsDlg
  CCameraBaseDlg* uvcExposure = nullptr;  // of CCameraLsUvcDlg: the builder's group 1
  if (!clear) {
    // Trigger variants have their exposure controls in the capture group's dialog, so that one is
    // linked in place of the separate exposure dialog.
    exposure = Dialog(IsTriggerVariant(v) ? CaptureGroupClass(v) : "CCameraExposureDlg");
    for (const BuilderRow& row : rows)
      if (row.group == kExposureGroup) {
        uvcExposure = Dialog(row.className);
        break;
      }
  }
  if (auto* ls = dynamic_cast<PowerFrequencyDialog*>(Dialog("CCameraLsDlg"))) ls->SetExposureDialog(exposure);
  if (auto* ls = dynamic_cast<PowerFrequencyDialog*>(Dialog("CCameraLsUvcDlg"))) ls->SetExposureDialog(uvcExposure);
}

// Adds nosepiece, capture and then the variant's rows in table order, which fixes the pane order.
// Every group id used here must have an entry in the group table, as the result of FindGroupInfo
// is dereferenced untested.
void CCameraPane::BuildGroups() {
  const std::string& language = setup_.language;
  if (setup_.nosepieceConfigured && setup_.nosepieceConfigured()) {
    const GroupInfo& nose = *FindGroupInfo(kNosepieceGroup);
    AddDialogGroup("CCameraNoseDlg", TemplateIdOf("CCameraNoseDlg", language), nose.captionKey, nose.icon,
                   kNosepieceGroup);
  }
  const int v = state_.panelVariant;
  const char* capture = CaptureGroupClass(v);
  const GroupInfo& captureInfo = *FindGroupInfo(kCaptureGroup);
  const int captureIndex =
      AddDialogGroup(capture, TemplateIdOf(capture, language), captureInfo.captionKey, captureInfo.icon, kCaptureGroup);
  // No separate exposure group is tracked through this path, so the capture group stands in for it
  // in the collapse and region logic.
  if (IsTriggerVariant(v)) tracked_.exposure = captureIndex;
  LinkPowerFrequencyDialogs(false);
  const BuildContext context = Context();
  for (const BuilderRow& row : BuilderRows(v)) {
    // Both conditions must hold. A skipped row does not touch its tracked index, which stays -1
    // unless another row sets it.
    if (!Holds(row.first, context) || !Holds(row.second, context)) continue;
    const GroupInfo& info = *FindGroupInfo(row.group);
    const int index = AddDialogGroup(row.className, TemplateIdOf(row.className, language),
                                     row.captionKey != nullptr ? row.captionKey : info.captionKey, info.icon,
                                     row.group);
    Track(row.track, row.className, index);
  }
}

void CCameraPane::RebuildGroups() {
  SetRedraw(false);
  // The kept indexes go stale as soon as groups are removed; BuildGroups sets them anew.
  tracked_ = {};
  LinkPowerFrequencyDialogs(true);
  while (GroupCount() > deviceGroup_ + 1) RemoveGroup(GroupCount() - 1);
  BuildGroups();
  const int capture = IndexOfGroup(kCaptureGroup);
  // Collapses what follows the capture group. With the device list at 0, nosepiece at 1 and
  // capture at 2, the loop starts at 3 and leaves the first three alone. Without a capture group
  // it starts right behind the device list, so the nosepiece group has to be skipped by its id.
  for (int i = (capture >= 0 ? capture : deviceGroup_) + 1; i < GroupCount(); ++i) {
    if (capture < 0 && GroupData(i) == uint32_t(kNosepieceGroup)) continue;
    CollapseGroup(i, true);
  }
  cached_.fill(1);
  // The capture group was not collapsed above, and in these variants it is the exposure group.
  if (IsTriggerVariant(state_.panelVariant)) cached_[kExposure] = 0;
  SetRedraw(true);
  ForEachDialog([](CCameraBaseDlg& dlg) { dlg.update(); });
}

std::vector<int> CCameraPane::GroupIds() const {
  std::vector<int> ids;
  for (int i = deviceGroup_ + 1; i < GroupCount(); ++i) ids.push_back(int(GroupData(i)));
  return ids;
}

int CCameraPane::IndexOfGroup(int groupId) const {
  for (int i = deviceGroup_ + 1; i < GroupCount(); ++i)
    if (GroupData(i) == uint32_t(groupId)) return i;
  return -1;
}

void CCameraPane::SaveState() const {
  // Counts by position: the device list and the group right behind it are passed over.
  // RestoreCollapsedStates must start at the same index.
  for (int i = 2; i < GroupCount(); ++i) {
    if (dynamic_cast<CCameraBaseDlg*>(GroupWindow(i)) == nullptr) continue;
    setup_.profile->WriteProfileInt(kPaneSection, CollapseValueName(GroupData(i)), IsGroupCollapsed(i) ? 1 : 0);
  }
}

void CCameraPane::RestoreCollapsedStates() {
  for (int i = 2; i < GroupCount(); ++i) {
    if (dynamic_cast<CCameraBaseDlg*>(GroupWindow(i)) == nullptr) continue;
    // A group without a stored entry starts collapsed.
    CollapseGroup(i, setup_.profile->GetProfileInt(kPaneSection, CollapseValueName(GroupData(i)), 1) != 0);
  }
  FillCachedStates();
}

// Takes over the collapsed states without posting regions. Variants not named here leave the cache
// as it was.
void CCameraPane::FillCachedStates() {
  const int v = state_.panelVariant;
  const auto collapsed = [this](int index) { return IsGroupCollapsed(index) ? 1 : 0; };  // absent: collapsed
  if (v == 0 || IsTriggerVariant(v)) {
    cached_[kWb] = collapsed(tracked_.whiteBalance);
    cached_[kFocus] = collapsed(tracked_.focusEfl);
    cached_[kExposure] = collapsed(tracked_.exposure);
    cached_[kHistogram] = collapsed(tracked_.histogram);
    cached_[kRoi] = collapsed(tracked_.roi);
    // One black balance entry is refreshed, by colour mode; the other keeps its value.
    if (state_.isColor)
      cached_[kBbColour] = collapsed(tracked_.blackBalanceColour);
    else
      cached_[kBbMono] = collapsed(tracked_.blackBalanceMono);
  } else if (v == 5 || v == 10 || v == 11 || v == 12 || v == 14) {
    cached_[kWb] = collapsed(tracked_.whiteBalance);
  }
}

void CCameraPane::RefreshCameraList(const std::vector<QString>& displayNames) {
  if (deviceGroup_ < 0) return;
  RemoveAllTasks(deviceGroup_);
  for (size_t i = 0; i < displayNames.size(); ++i) {
    AddSeparator(deviceGroup_);
    // Commands count up from kFirstDeviceCommand, so the third device gets 31203.
    AddTask(deviceGroup_, displayNames[i], 1, kFirstDeviceCommand + int(i));
  }
  if (displayNames.empty()) {
    AddSeparator(deviceGroup_);
    AddLabel(deviceGroup_, xlate_qstring("ids_nodevice"));
  }
  AddSeparator(deviceGroup_);
  widget()->adjustSize();
  update();
}

void CCameraPane::OnTaskClicked(int group, int task, int command) {
  if (group != deviceGroup_) {
    CMFCTasksPaneEx::OnTaskClicked(group, task, command);
    return;
  }
  // Entries open by their place in the list: the command numbers of the menus end
  // after 30 devices.
  int index = 0;
  // Separators stand between the entries, so the task number is not the device index. In
  // separator, A, separator, B a click on B is task 3; one entry lies before it, and device 1 is
  // opened.
  const std::vector<TaskInfo> tasks = Tasks(group);
  for (int i = 0; i < task && i < int(tasks.size()); ++i)
    if (tasks[size_t(i)].kind == TaskInfo::kEntry) ++index;
  if (setup_.openDevice) setup_.openDevice(index);
}

// Reaches dialogs that currently sit in a group. A dialog whose group was removed is passed over,
// which is why AttachCamera goes through dialogs_ itself when all windows must let go.
void CCameraPane::ForEachDialog(const std::function<void(CCameraBaseDlg&)>& call) const {
  for (int i = 0; i < GroupCount(); ++i)
    if (auto* dlg = dynamic_cast<CCameraBaseDlg*>(GroupWindow(i))) call(*dlg);
}

// Sets or clears the given bits and leaves the others: clearing 4 from 5 leaves 1. The state
// changes first, so a dialog that reads it during the call sees the new value.
void CCameraPane::SetActivityFlags(bool on, uint32_t bits) {
  if (on)
    state_.activity |= bits;
  else
    state_.activity &= ~bits;
  ForEachDialog([on, bits](CCameraBaseDlg& dlg) { dlg.OnActivityChanged(on, bits); });
}

void CCameraPane::BroadcastSettingsLoaded(bool defaults) {
  ForEachDialog([defaults](CCameraBaseDlg& dlg) { dlg.OnSettingsLoaded(defaults); });
}

bool CCameraPane::AttachCamera(const AttachInput& in, const std::function<void(CameraPaneState&)>& probe) {
  afFeedbackCache_ = -1;
  state_.ClearDeviceBlocks();
  temperatureLog_.clear();
  if (in.model != nullptr) std::memcpy(static_cast<void*>(&state_.modelInfo), in.model, sizeof(ModelInfo));
  // Must be taken before the reset and the probe below, as RebuildIfChanged compares these values
  // with what the probe leaves.
  previousVariant_ = state_.panelVariant;
  previousIsColor_ = state_.isColor;
  previousFormatClass_ = state_.formatClass;
  previousCaps_ = state_.caps;
  // An engine device starts as colour with no capabilities, so flags of the camera before it
  // cannot survive into its probe.
  if (in.engine != 0) {
    state_.isColor = 1;
    for (const CapabilityField& field : kCapabilityFields) state_.caps.*field.member = 0;
  }
  state_.activity = 0;
  state_.familyFlags = in.familyFlags;
  bool rebuilt = false;
  // Other kinds, a detach among them, keep the present groups, and a pending rebuild request waits
  // for a later attach.
  if (in.kind >= kOstrelCamera && in.kind <= kEngineDevice) {
    if (probe) probe(state_);
    rebuilt = RebuildIfChanged();
  }
  // The handles change after the rebuild, so groups are built while state_ still names the former
  // camera.
  state_.kind = in.kind;
  state_.engineHandle = in.engine;
  state_.camera = in.camera;
  // The calls on the camera that leaves stay until the dialogs have let go of it.
  std::unique_ptr<CameraCalls> leaving = std::move(ostrelCalls_);
  if (in.kind == kOstrelCamera && in.camera != nullptr)
    ostrelCalls_ = setup_.makeCameraCalls ? setup_.makeCameraCalls(in.camera) : std::make_unique<IcamCameraCalls>(in.camera);
  if (rebuilt) SyncRegionStates();
  // Every dialog with a window lets go, also those whose group the new variant took
  // down: they may hold callbacks on the calls that leave.
  for (auto& [name, dlg] : dialogs_)
    if (dlg && dlg->HasWindow()) dlg->OnCameraAttached();
  leaving.reset();
  // Runs after the old calls are gone, and for grouped dialogs alone, which now read the new
  // camera.
  ForEachDialog([](CCameraBaseDlg& dlg) { dlg.UpdateFromCamera(); });
  PostAttachRegions();
  return rebuilt;
}

bool CCameraPane::RebuildIfChanged() {
  const GroupDecision before{previousVariant_, previousFormatClass_, previousIsColor_, previousCaps_};
  const GroupDecision now{state_.panelVariant, state_.formatClass, state_.isColor, state_.caps};
  if (!forceRebuild_ && !GroupsDiffer(before, now)) return false;
  ProfileStore& p = *setup_.profile;
  // Stored before rebuilding, so the next start builds the same groups from ReadProfile without a
  // camera.
  p.WriteProfileInt(kPaneSection, "DeviceType", state_.panelVariant);
  p.WriteProfileInt(kPaneSection, "FormatType", state_.formatClass);
  p.WriteProfileInt(kPaneSection, "ColorMode", state_.isColor);
  for (const CapabilityField& field : kCapabilityFields)
    p.WriteProfileInt(kPaneSection, field.name, state_.caps.*field.member);
  forceRebuild_ = false;
  RebuildGroups();
  return true;
}

namespace {
// Answers null for variants that are neither 0 nor a trigger variant, and while the dialog has no
// window. Callers turn that null into 0, false or no action.
CaptureGroupDialog* CaptureDialogOf(const CCameraPane& pane, int variant) {
  if (variant != 0 && !IsTriggerVariant(variant)) return nullptr;
  CCameraBaseDlg* dlg = pane.Dialog(CaptureGroupClass(variant));
  if (dlg == nullptr || !dlg->HasWindow()) return nullptr;
  return dynamic_cast<CaptureGroupDialog*>(dlg);
}
}  // namespace

void CCameraPane::RefillCaptureFormats(bool depthChanged) {
  if (!depthChanged) return;
  if (CaptureGroupDialog* dlg = CaptureDialogOf(*this, state_.panelVariant)) dlg->FillCaptureFormats();
}

int CCameraPane::GetCaptureFormat() const {
  const CaptureGroupDialog* dlg = CaptureDialogOf(*this, state_.panelVariant);
  return dlg != nullptr ? int(dlg->CaptureFormat()) : 0;
}

bool CCameraPane::RegionDialogHasWindow() const {
  const CCameraBaseDlg* roi = Dialog("CCameraRoiDlg");
  return roi != nullptr && roi->HasWindow();
}

// Questions the camera first and hands the answers over as a probe, which the other overload runs
// once it has saved the previous values.
void CCameraPane::AttachCamera(const LiveCameraInfo& live) {
  AttachInput in;
  in.engine = uint64_t(reinterpret_cast<uintptr_t>(live.engine));
  in.camera = live.camera;
  in.kind = uint32_t(live.kind);
  in.familyFlags = live.flags;
  std::function<void(CameraPaneState&)> probe;
  std::unique_ptr<CameraCalls> calls;
  if (in.kind == kOstrelCamera && in.camera != nullptr) {
    calls = setup_.makeCameraCalls ? setup_.makeCameraCalls(in.camera) : std::make_unique<IcamCameraCalls>(in.camera);
    // The model pointer comes from these calls, so they are kept in a local that lasts until the
    // attach below has copied the block.
    in.model = calls->query_Model();
    const OstrelAnswers answers =
        GatherOstrelAnswers(*calls, setup_.filterWheelConnected && setup_.filterWheelConnected());
    probe = [answers](CameraPaneState& s) { ApplyOstrelProbe(answers, s); };
  } else if (in.kind == kVarnixCamera && in.camera != nullptr) {
    const VarnixDeviceInfo* device = setup_.varnixDevice(in.camera);
    // Without a device block there is no probe, but the attach still checks whether a rebuild was
    // requested.
    if (device != nullptr) probe = [device](CameraPaneState& s) { ApplyVarnixProbe(*device, s); };
  } else if (in.kind == kEngineDevice) {
    const EngineAnswers answers = setup_.engineProbe(in.engine, in.familyFlags);
    probe = [answers](CameraPaneState& s) { ApplyEngineProbe(answers, s); };
  }
  AttachCamera(in, probe);
}

bool CCameraPane::IsStillSnapNeeded() const {
  const CaptureGroupDialog* dlg = CaptureDialogOf(*this, state_.panelVariant);
  return dlg != nullptr && dlg->IsStillSnapNeeded();
}

bool CCameraPane::IsFocusGroupCollapsed() const {
  // The first group present decides, in this order; the motor group is not consulted. With none
  // present the answer is false, unlike the cached states, where absent counts as collapsed.
  for (int index : {tracked_.focusAfdm, tracked_.focusEfl, tracked_.focusAf})
    if (index >= 0) return IsGroupCollapsed(index);
  return false;
}

bool CCameraPane::event(QEvent* e) {
  if (e->type() == QEvent::Type(kSidebarChangedMessage)) {
    // The message merely leaves a request. The groups change at the next RebuildIfChanged, which
    // then rebuilds even if the deciding values are equal.
    forceRebuild_ = true;
    return true;
  }
  return CMFCTasksPaneEx::event(e);
}

void CCameraPane::OnGroupCaptionClicked(int /*group*/) {
  // Regions depend on which groups are expanded, so they are checked together and the clicked
  // index is not needed.
  SyncRegionStates();
  ForEachDialog([](CCameraBaseDlg& dlg) { dlg.update(); });
}

}  // namespace kestrix::camera
