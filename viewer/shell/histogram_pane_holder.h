// The histogram pane in the main frame's dock 505: a small holder that is the dock's
// camera pane client, so a started live camera reaches the pane while the pane
// itself knows nothing of the shell; and the image views' histogram feed.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "camera_panes.h"
#include "histogram_camera.h"
#include "icam_camera_calls.h"

class CHistogramPane;
class ImageSettings;

namespace kestrix {

class CMainFrame;
struct ViewServices;

// The pane's four camera operations on a camera library handle (its reference stays
// the live frame's).
class IcamHistogramCamera final : public HistogramCamera {
 public:
  explicit IcamHistogramCamera(void* handle) : calls_(handle) {}
  int32_t get_Option(uint32_t option, int32_t* value) override {
    return calls_.get_Option(option, value);
  }
  int32_t get_MonoMode() override { return calls_.get_MonoMode(); }
  int32_t get_Chrome(int32_t* value) override { return calls_.get_Chrome(value); }
  int32_t GetHistogramV2(Callback callback, void* context) override {
    return calls_.GetHistogramV2(callback, context);
  }

 private:
  IcamCameraCalls calls_;
};

class HistogramPaneHolder final : public QWidget, public CameraPaneClient {
 public:
  // Makes the camera form over a handle; tests give scripted ones.
  using CameraForm = std::function<std::unique_ptr<HistogramCamera>(void* handle)>;

  HistogramPaneHolder(ImageSettings* settings, QWidget* parent);
  ~HistogramPaneHolder() override;

  // A camera of the camera library attaches; anything else lets the camera go and
  // clears the pane.
  void AttachCamera(const LiveCameraInfo& camera) override;
  void OnCameraEvent(int, int64_t) override {}

  CHistogramPane* Pane() const { return pane_; }
  void SetCameraForm(CameraForm form) { form_ = std::move(form); }

 private:
  CHistogramPane* pane_;
  std::unique_ptr<HistogramCamera> camera_;  // the attached camera's form
  CameraForm form_;
};

// Puts the pane into dock 505 of `frame` and points the image views' histogram feed
// and the pane's refresh at each other; null when the frame has no such dock.
HistogramPaneHolder* InstallHistogramPane(CMainFrame* frame, ImageSettings* settings,
                                          ViewServices& services);

}  // namespace kestrix
