#include "overlay_pages.h"

#include <QCoreApplication>

#include "frame_live_commands.h"
#include "main_frame.h"

namespace kestrix {

QWidget* CurrentLiveWindow(CMainFrame* frame) {
  FrameLiveCommands* commands = frame ? FrameLiveCommands::Of(frame) : nullptr;
  LiveFrameOps* live = commands ? commands->CurrentCameraView() : nullptr;
  return live ? live->Window() : nullptr;
}

MarkerChangedNotice LiveMarkerNotice(CMainFrame* frame) {
  return [frame](int what) {
    if (QWidget* window = CurrentLiveWindow(frame))
      QCoreApplication::postEvent(window, new FrameMessage(kMarkerChangedEvent, uint64_t(what)));
  };
}

void RunVideoOverlaySheet(Edition edition, CMainFrame* frame, QWidget* parent) {
  CVideoOverlaySheet sheet(edition, LiveMarkerNotice(frame), parent);
  sheet.exec();
}

void AddMarkerTxtPage(PageRegistry& registry, Edition edition, CMainFrame* frame) {
  registry[PrefsPage::MarkerTxt] = [edition, frame](QWidget* parent) {
    auto* page = new CMarkerTxtPage(edition, LiveMarkerNotice(frame), parent);
    return HostedPage(page, [page] {
      page->OnApply();
      return true;
    });
  };
}

}  // namespace kestrix
