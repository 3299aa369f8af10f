#pragma once
// The trigger options of the live frame: a modal sheet with a tab per page.
// Which pages a camera gets, in which order, and the page it opens on are
// decided by plain functions; the pages other than the sequencer register
// their builders with the sheet.

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "capture/sequence_page.h"

class ProfileStore;
class QTabWidget;

namespace kestrix {

class CaptureProfile;

// A page of the sheet that stores its values when the sheet is confirmed; false keeps
// the sheet open on it.
class TriggerSheetPage {
 public:
  virtual bool OnApply() = 0;

 protected:
  ~TriggerSheetPage() = default;
};
// "IoControl" "Page": the index of the page the sheet of `page` shows now.
void StoreTriggerSheetPage(const QWidget* page, ProfileStore& profile);

enum class TriggerPage { kOutput, kSequence, kIoControl, kIoAdvanced };

// What the sheet's pages edit and read; the frame owns every pointee.
struct TriggerSheetContext {
  CameraCalls* camera = nullptr;
  uint32_t ioLines = 0;  // the model's I/O lines
  bool mixedTrigger = false;
  bool io47 = false;  // I/O code 47
  bool uart = false;
  int32_t captureFormat = 0;  // of the camera panel's trigger dialog
  SequencerSetup* sequencer = nullptr;
  uint8_t* uartEnable = nullptr;
  uint8_t* uartBaudrate = nullptr;
  uint8_t* uartLinemode = nullptr;
  ProfileStore* profile = nullptr;
  CaptureProfile* capture = nullptr;  // the output page's naming
  std::function<void(int error_number)> systemError;  // a folder that cannot be made
  // The advanced page: the software-trigger mix in force ("Settings" "TriggerMix"),
  // told to the trigger dialog and the live frame when it changes; the live picture's
  // height; the camera library's UART calls on the open camera (unset: none).
  std::atomic<bool>* triggerMixActive = nullptr;
  std::function<void()> triggerMixChanged;
  int32_t liveHeight = 0;
  std::function<int32_t(const uint8_t* data, uint32_t length)> writeUart;
  std::function<int32_t(uint8_t* buffer, uint32_t length)> readUart;
  SequencePageServices sequenceServices;
};

// The pages in the sheet's order: output and sequence always, I/O control with
// I/O lines, the advanced page with any of the mixed trigger, I/O code 47 or the UART.
std::vector<TriggerPage> TriggerSheetPages(const TriggerSheetContext& context);
// "IoControl" "Page", kept within the two pages every camera has.
int TriggerSheetStartPage(const ProfileStore& profile);

// Builds the widget of a page for the sheet (its tab title is the widget's
// window title); pages without a builder are left out.
using TriggerPageBuilder = std::function<QWidget*(TriggerSheetContext&, QWidget* parent)>;
void RegisterTriggerPageBuilder(TriggerPage page, TriggerPageBuilder builder);

class CTriggerSheet : public QDialog {
  Q_OBJECT
 public:
  CTriggerSheet(TriggerSheetContext context, QWidget* parent = nullptr);
  QTabWidget* Tabs() const { return tabs_; }
  // Apply on every page that has one, then close.
  void accept() override;

 private:
  TriggerSheetContext context_;
  QTabWidget* tabs_;
};

}  // namespace kestrix
