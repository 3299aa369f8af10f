/*
 * Maps class names to factories, so that a dialog can be created from its name alone, with one
 * registry shared by the whole program.
 */
#include "dialog_registry.h"

#include "camera_base_dialog.h"

namespace kestrix::camera {

// Registering a name again replaces its earlier factory.
void DialogRegistry::Register(std::string className, CameraDialogFactory factory) {
  factories_.insert_or_assign(std::move(className), std::move(factory));
}

bool DialogRegistry::Has(std::string_view className) const {
  const auto it = factories_.find(className);
  // An empty factory counts as absent, just as Create answers null for it.
  return it != factories_.end() && it->second != nullptr;
}

std::unique_ptr<CCameraBaseDlg> DialogRegistry::Create(std::string_view className,
                                                       const CameraPaneState* state) const {
  const auto it = factories_.find(className);
  if (it == factories_.end() || it->second == nullptr) return nullptr;
  return it->second(state);
}

DialogRegistry& ProgramDialogRegistry() {
  static DialogRegistry registry;
  return registry;
}

}  // namespace kestrix::camera
