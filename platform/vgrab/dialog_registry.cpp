#include "dialog_registry.h"

#include <atomic>
#include <string>

#include "source.h"
#include "win/debug_output.h"

namespace {

// Registration happens once at start-up, before any dialog call; the table is copied
// so the program need not keep its own.
VgrabDialogs g_table;
std::atomic<bool> g_registered{false};

const VgrabDialogs* Table() { return g_registered.load(std::memory_order_acquire) ? &g_table : nullptr; }

void LogNoDialog(const char* call) {
  win::OutputDebugText(std::string("vgrab: ") + call + ": no dialog library registered\n");
}

}  // namespace

void vgrab_register_dialogs(const VgrabDialogs* dialogs) {
  g_registered.store(false, std::memory_order_release);
  if (dialogs == nullptr) return;
  g_table = *dialogs;
  g_registered.store(true, std::memory_order_release);
}

const VgrabDialogs* vgrab_dialogs() { return Table(); }

void vgrab_warning(const char* text) {
  if (text == nullptr) return;
  const VgrabDialogs* t = Table();
  if (t != nullptr && t->warning != nullptr) {
    t->warning(text);
    return;
  }
  win::OutputDebugText(std::string("vgrab: ") + text + "\n");
}

int32_t vgrab_dialog(HVgrab h, int32_t which, QWidget* parent) {
  if (h == nullptr || (which != 0 && which != 1)) return vgrab::kEInvalidArg;
  const VgrabDialogs* t = Table();
  if (t == nullptr || t->device == nullptr) {
    LogNoDialog("vgrab_dialog");
    return vgrab::kENotImpl;
  }
  return t->device(h, which, parent);
}

namespace {

// The dialogs that answer whether the user accepted: false without a dialog.
bool RunBool(bool (*VgrabDialogs::*entry)(QWidget*), const char* call, QWidget* parent) {
  const VgrabDialogs* t = Table();
  if (t == nullptr || t->*entry == nullptr) {
    LogNoDialog(call);
    return false;
  }
  return (t->*entry)(parent);
}

bool RunHandleBool(bool (*VgrabDialogs::*entry)(HVgrab, QWidget*), const char* call, HVgrab h, QWidget* parent) {
  const VgrabDialogs* t = Table();
  if (h == nullptr) return false;
  if (t == nullptr || t->*entry == nullptr) {
    LogNoDialog(call);
    return false;
  }
  return (t->*entry)(h, parent);
}

}  // namespace

bool vgrab_record_options(QWidget* parent) {
  return RunBool(&VgrabDialogs::record_options, "vgrab_record_options", parent);
}
bool vgrab_record_file_options(QWidget* parent) {
  return RunBool(&VgrabDialogs::record_file_options, "vgrab_record_file_options", parent);
}
bool vgrab_record_dir_options(QWidget* parent) {
  return RunBool(&VgrabDialogs::record_dir_options, "vgrab_record_dir_options", parent);
}
bool vgrab_water_movedlg(HVgrab h, QWidget* parent) {
  return RunHandleBool(&VgrabDialogs::water_move, "vgrab_water_movedlg", h, parent);
}
bool vgrab_water_rotatedlg(HVgrab h, QWidget* parent) {
  return RunHandleBool(&VgrabDialogs::water_rotate, "vgrab_water_rotatedlg", h, parent);
}

void vgrab_diagnose(HVgrab h, QWidget* parent) {
  const VgrabDialogs* t = Table();
  if (t == nullptr || t->diagnose == nullptr) {
    LogNoDialog("vgrab_diagnose");
    return;
  }
  t->diagnose(h, parent);
}

bool vgrab_open_broadcat(QWidget* parent, char* url, size_t size) {
  if (url == nullptr || size == 0) return false;
  url[0] = '\0';
  const VgrabDialogs* t = Table();
  if (t == nullptr || t->open_broadcast == nullptr) {
    LogNoDialog("vgrab_open_broadcat");
    return false;
  }
  return t->open_broadcast(parent, url, size);
}
