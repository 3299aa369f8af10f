// The base of every camera dialog of the pane: it reads the pane's shared state, is
// built from a numeric template inside its group, follows the pane's width through
// its anchors and answers the pane's notifications.
#pragma once

#include <cstdint>

class QAbstractButton;

#include "camera_pane_state.h"
#include "ctrl_anchor_layout.h"
#include "visual_manager_dialog.h"

namespace kestrix::camera {

class CCameraPane;
struct DialogTemplate;

class CCameraBaseDlg : public CVisualManagerDialog {
  Q_OBJECT
 public:
  // The state stays the pane's; the dialog reads each field when it needs it.
  explicit CCameraBaseDlg(const CameraPaneState* state);

  // The state's fields, in the order the dialogs are given them.
  uint32_t kind() const { return state_->kind; }
  uint64_t engineHandle() const { return state_->engineHandle; }
  void* camera() const { return state_->camera; }
  uint32_t activity() const { return state_->activity; }
  int isColor() const { return state_->isColor; }
  const VarnixDeviceInfo& varnixInfo() const { return state_->varnixInfo; }
  const ModelInfo& modelInfo() const { return state_->modelInfo; }
  uint32_t familyFlags() const { return state_->familyFlags; }
  uint8_t formatClass() const { return state_->formatClass; }
  const CameraPaneState& state() const { return *state_; }

  CCameraPane* owner() const { return owner_; }
  void SetOwner(CCameraPane* pane) { owner_ = pane; }

  // The name under which the language tables translate the dialog.
  virtual const char* GetTemplateName() const = 0;
  // Once, after the children exist and before they are themed and translated.
  virtual void PrepareControls() {}
  // Once, after the anchors were captured.
  virtual void InitControls() {}
  // After every attach or detach, before UpdateFromCamera.
  virtual void OnCameraAttached() {}
  // Re-reads what the dialog shows and enables its controls by kind and capabilities.
  virtual void UpdateFromCamera() {}
  // After the activity word changed: the bits set (on) or cleared.
  virtual void OnActivityChanged(bool /*on*/, uint32_t /*bits*/) {}
  // After a preset was loaded into the camera (defaults: the factory entry).
  virtual void OnSettingsLoaded(bool /*defaults*/) {}
  // After a group was collapsed or expanded.
  virtual void OnPaneLayoutChanged() {}
  // Places the anchored controls for the current width.
  virtual void RelayoutAnchors();

  // Builds the window inside `parent` from the template of `templateId`: children,
  // PrepareControls, themed children, translation, anchors, InitControls,
  // UpdateFromCamera. A window that exists is kept as it is. False when there is no
  // template to build.
  bool CreateFromTemplate(int templateId, QWidget* parent);
  // The template of an id; the program's table unless a dialog brings its own.
  virtual const DialogTemplate* FindTemplate(int templateId) const;
  bool HasWindow() const { return created_; }

  const CtrlAnchorLayout& anchorLayout() const { return anchors_; }

 protected:
  // Called by constructors, in the order of the dialog's anchor list.
  void AddAnchor(int id, int kind) { anchors_.Add(id, kind); }
  // For dialogs that widen an anchored control to what it has to show.
  CtrlAnchorLayout& MutableAnchors() { return anchors_; }

  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  const CameraPaneState* state_;
  CtrlAnchorLayout anchors_;
  CCameraPane* owner_ = nullptr;
  bool created_ = false;
};

// The Record button while a recording runs: a press stops it, so the button says
// Stop; its own text comes back when the recording ends.
void ShowRecordingOnButton(QAbstractButton& record, bool recording);

}  // namespace kestrix::camera
