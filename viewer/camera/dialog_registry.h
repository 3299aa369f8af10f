// The camera dialogs by class name: each camera dialog part registers its classes,
// and the pane makes the dialogs its groups show from here. A class nobody has
// registered makes no dialog, so its group is not added.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "camera_pane_state.h"

namespace kestrix::camera {

class CCameraBaseDlg;

using CameraDialogFactory = std::function<std::unique_ptr<CCameraBaseDlg>(const CameraPaneState*)>;

class DialogRegistry {
 public:
  // A second registration of a class replaces the first.
  void Register(std::string className, CameraDialogFactory factory);
  bool Has(std::string_view className) const;
  // Null for a class without a factory.
  std::unique_ptr<CCameraBaseDlg> Create(std::string_view className, const CameraPaneState* state) const;

 private:
  std::map<std::string, CameraDialogFactory, std::less<>> factories_;
};

// The program's registry, which each camera dialog part fills at start-up.
DialogRegistry& ProgramDialogRegistry();

}  // namespace kestrix::camera
