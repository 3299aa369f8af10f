#include "browse/strip_commands.h"

#include <QCoreApplication>

#include <algorithm>

#include "browse/thumbnail_strip.h"
#include "clipboard_text.h"
#include "main_frame.h"
#include "message_box_sink.h"
#include "tab_group_area.h"
#include "view/live_geometry.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

bool IsLive(const TThumbnail& item) { return item.view && IsLiveKind(item.view->Kind()); }

std::vector<ThumbnailItem> Selected(const CThumbnailView& strip, bool selected = true) {
  std::vector<ThumbnailItem> out;
  for (const ThumbnailItem& i : strip.Items())
    if (i->selected == selected && i->view) out.push_back(i);
  return out;
}

// The one selected cell that is not live, or null.
const TThumbnail* OnlySelectedPicture(const CThumbnailView& strip) {
  const std::vector<ThumbnailItem> selected = Selected(strip);
  return selected.size() == 1 && !IsLive(*selected[0]) ? selected[0].get() : nullptr;
}

// Closes the window of each view as its tab's close button does (asking to save).
void CloseWindows(CMainFrame* main, const std::vector<ThumbnailItem>& items) {
  for (const ThumbnailItem& i : items) {
    const QPointer<QWidget> frame = i->view->parentWidget();
    if (!frame) continue;
    // Queued: the closing views leave the strip's list while it is walked otherwise.
    QMetaObject::invokeMethod(frame, [main = QPointer<CMainFrame>(main), frame] {
      if (!frame) return;
      if (main && main->TabGroups() && main->TabGroups()->FindChild(frame))
        main->TabGroups()->CloseChild(frame);
      else
        frame->close();
    }, Qt::QueuedConnection);
  }
}

}  // namespace

std::optional<std::vector<ComparePane>> CollectCompareViews(const CThumbnailView& strip) {
  std::vector<ComparePane> panes;
  QSize reference;
  for (const ThumbnailItem& i : Selected(strip)) {
    QSize size;
    if (IsLive(*i)) {
      if (CCompareView::LiveCompareView()) return std::nullopt;
      size = QSize(GetLiveWidth(), GetLiveHeight());
    } else if (i->view->HasImage()) {
      size = QSize(int(i->view->Picture().width()), int(i->view->Picture().height()));
    } else {
      continue;
    }
    if (panes.empty()) reference = size;
    else if (size != reference) return std::nullopt;
    panes.push_back({i->view, {}});
  }
  if (panes.size() != 2 && panes.size() != 4) return std::nullopt;
  return panes;
}

std::optional<bool> StripCommandEnabled(const CThumbnailView& strip, int command) {
  switch (command) {
    case kStripCmdClose:
    case kStripCmdDelete: return !Selected(strip).empty();
    case kStripCmdCloseOthers: return !Selected(strip, false).empty();
    case kStripCmdCopyFullPath: {
      const TThumbnail* only = OnlySelectedPicture(strip);
      return only && !only->view->Path().isEmpty();
    }
    case kStripCmdCompare: return CollectCompareViews(strip).has_value();
    default: return std::nullopt;
  }
}

bool RunStripCommand(CThumbnailView& strip, CMainFrame* main, int command) {
  switch (command) {
    case kStripCmdClose: CloseWindows(main, Selected(strip)); return true;
    case kStripCmdCloseOthers: CloseWindows(main, Selected(strip, false)); return true;
    case kStripCmdDelete:
      // The windows close; their files stay.
      if (!AskYesNoBox(&strip, xlate_qstring("ids_deleteitem"), MessageIcon::Question)) return true;
      for (const ThumbnailItem& i : Selected(strip))
        if (QWidget* frame = i->view->parentWidget())
          QCoreApplication::postEvent(frame, new FrameMessage(kCloseWithoutAskingMessage, 0));
      return true;
    case kStripCmdCopyFullPath:
      if (const TThumbnail* only = OnlySelectedPicture(strip)) CopyTextToClipboard(only->view->Path(), &strip);
      return true;
    case kStripCmdCompare: {
      std::optional<std::vector<ComparePane>> panes = CollectCompareViews(strip);
      if (!panes || !main) return true;
      auto* frame = qobject_cast<CCompareFrame*>(
          main->CreateChildFrame(QStringLiteral("CCompareFrame"), kCompareFrameResource, true));
      if (frame) frame->View()->SetImages(std::move(*panes));
      return true;
    }
    default: return false;
  }
}

}  // namespace kestrix
