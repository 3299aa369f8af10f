/*
 * Connects a view to an undo store, a profile store in memory and the picture dialogs, so that a
 * test can run a command and read back the steps it recorded. SetUp installs the hooks, Open then
 * creates the view with its picture, and History and StepNames read that view's steps. A test must
 * call Open before either of them.
 */
#pragma once
// A real image view holding a test picture, with the undo store and the processing
// hooks installed as the program installs them, and the picture commands' dialogs
// reached through the view's dialog hook (offscreen).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/processing_hooks.h"
#include "foundation/profile_store.h"
#include "imaging/dib.h"
#include "picture_dialogs.h"
#include "view/command_frame.h"
#include "view/scope_view.h"
#include "view/undo_store.h"
#include "view/view_services.h"

namespace kestrix {

class PictureViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTheUndoStore(&store);
    services.profile = &profile;
    ProcessingHooks hooks;
    hooks.revertToCurrentUndoStep = [](void* view) { return RevertToCurrentUndoStep(view); };
    // The step is pushed as a snapshot of the picture.
    hooks.pushUndoStep = [](void* view, const std::string& name, const Dib& picture) {
      return PushUndoStep(view, name, &picture, kUndoSnapshot, 0);
    };
    hooks.dropLastUndoStep = [](void* view) { DropLastUndoStep(view); };
    InstallProcessingHooks(std::move(hooks));
    // The view is passed twice, once as the picture's view and once as the widget that owns the
    // dialog. The inner function turns the untyped pointer back into a CScopeView for the caller's
    // repaint.
    services.pictureDialogs.run = [](int templateId, CScopeView* view, Dib& slot,
                                     const std::function<void(CScopeView*)>& repaint, int& value) {
      return RunPictureDialog(templateId, view, view, slot,
                              [repaint](void* v) { repaint(static_cast<CScopeView*>(v)); }, value);
    };
    services.pictureDialogs.has = HasPictureDialog;
  }
  void TearDown() override {
    // The view goes first, while the store and the hooks it worked with are still installed.
    view.reset();
    InstallProcessingHooks({});
    SetTheUndoStore(nullptr);
  }
  // A second call replaces the view, so a reference from an earlier call is no longer valid.
  CScopeView& Open(Dib picture) {
    view = std::make_unique<CScopeView>(nullptr, kImageKind, &services);
    view->resize(200, 150);
    view->AttachImage(std::move(picture), {}, 1, 1, QStringLiteral("*Test"), false, 0);
    return *view;
  }
  const UndoHistory& History() { return store.FindUndoHistory(view.get()); }
  std::vector<std::string> StepNames() {
    std::vector<std::string> names;
    for (const UndoStep& s : History().steps) names.push_back(s.name);
    return names;
  }

  UndoStore store;
  MemoryProfileStore profile;
  // The view keeps working with a pointer to this object, so it is declared before the view and
  // destroyed after it.
  ViewServices services{.imageInterp = 0};
  std::unique_ptr<CScopeView> view;
};

}  // namespace kestrix
