// The engine's dialogs live in the widget library vgrab_qt; the core links no widgets.
// The program registers the dialogs at start-up; without them every dialog call
// answers "no dialog" (false, or E_NOTIMPL) and warnings go to the log.
//
// Threads: registration and every dialog run on the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vgrab.h"

class QWidget;

struct VgrabDialogs {
  // Device controls (which 0) or stream format (which 1) of a handle's device.
  int32_t (*device)(HVgrab h, int32_t which, QWidget* parent) = nullptr;
  // The recording's codec and quality, the name options, the folder; true when
  // the user accepted.
  bool (*record_options)(QWidget* parent) = nullptr;
  bool (*record_file_options)(QWidget* parent) = nullptr;
  bool (*record_dir_options)(QWidget* parent) = nullptr;
  // The record wizard before a recording; it may change *rename. True to record.
  bool (*record_wizard)(HVgrab h, QWidget* parent, int32_t* rename) = nullptr;
  // The new name of a finished recording (the rename dialog); true when renamed.
  bool (*rename)(QWidget* parent, const char* path, char* renamed, size_t size) = nullptr;
  bool (*water_move)(HVgrab h, QWidget* parent) = nullptr;
  bool (*water_rotate)(HVgrab h, QWidget* parent) = nullptr;
  void (*diagnose)(HVgrab h, QWidget* parent) = nullptr;
  // A stream address to open; true and the URL (UTF-8) when the user accepted.
  bool (*open_broadcast)(QWidget* parent, char* url, size_t size) = nullptr;
  // An error the engine reports itself.
  void (*warning)(const char* text) = nullptr;
};

// Copies the table (null: no dialogs).
void vgrab_register_dialogs(const VgrabDialogs* dialogs);
// The registered table, or null.
const VgrabDialogs* vgrab_dialogs();
// An error the engine reports itself: the registered warning box (shown by the
// user-interface thread; the caller does not wait), else a log line (platform/win's
// debug output). Any thread.
void vgrab_warning(const char* text);
