#include "browse/strip_commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>

#include <algorithm>

#include "browse/browse_file_ops_batch.h"
#include "batch_save_command.h"
#include "browse/thumbnail_strip.h"
#include "clipboard_text.h"
#include "edf_progress_dialog.h"
#include "edf_wizard.h"
#include "main_frame.h"
#include "message_box_sink.h"
#include "open_documents.h"
#include "pixwork_services.h"
#include "process_commands.h"
#include "profile_store.h"
#include "report/report_menu.h"
#include "save_prompts.h"
#include "stitch_wizard.h"
#include "tab_group_area.h"
#include "view/composite_dyeing.h"
#include "view/hand_on.h"
#include "view/live_geometry.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/view_file_commands.h"
#include "view/view_save.h"
#include "view/view_services.h"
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

// The one selected picture whose view has a file, for the commands on that file.
CScopeView* OnlySelectedFile(const CThumbnailView& strip) {
  const TThumbnail* only = OnlySelectedPicture(strip);
  return only && only->view->HasFile() ? only->view.data() : nullptr;
}

// File Properties, Browse Containing Folder and Open Containing Folder are the picture
// window's own commands, run on the one selected picture with a file.
bool IsFileCommand(int command) {
  return command == kCmdFileProperties || command == kCmdBrowseFolder || command == kCmdOpenFolder;
}

// The first selected cell that is not live, or null.
CScopeView* FirstSelectedPicture(const CThumbnailView& strip) {
  for (const ThumbnailItem& i : Selected(strip))
    if (!IsLive(*i)) return i->view;
  return nullptr;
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

std::vector<size_t> AllOf(const std::vector<OpenImageEntry>& entries) {
  std::vector<size_t> all(entries.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  return all;
}

std::vector<const Dib*> PicturesOf(const std::vector<OpenImageEntry>& entries) {
  std::vector<const Dib*> pictures;
  for (const OpenImageEntry& e : entries) pictures.push_back(e.picture);
  return pictures;
}

std::optional<StitchOptions> RunStitchSheet(const StripMergeServices& merge, QWidget* owner) {
  if (merge.stitch_sheet) return merge.stitch_sheet(owner);
  ProfileStore* profile = merge.profile ? merge.profile : TheViewServices().profile;
  if (!profile) return std::nullopt;
  CStitchPropertySheet sheet(*profile, owner);
  if (sheet.DoModal() != kStitchWizardFinish) return std::nullopt;
  return sheet.Options();
}

void RunStitch(CThumbnailView& strip, CMainFrame* main, const StripMergeServices& merge) {
  // Without a main frame no one would take the finished job from the worker.
  const std::vector<OpenImageEntry> entries = CollectMergeCandidates(strip);
  if (entries.size() < 2 || !main) return;
  const std::vector<size_t> all = AllOf(entries);
  const std::optional<StitchOptions> options = RunStitchSheet(merge, &strip);
  if (!options) return;
  // The worker hands its reference over inside the event; the frame outlives every job,
  // because the progress dialog waits for the worker before it closes.
  auto hand_over = [main](std::shared_ptr<StitchImageContext> job) {
    QCoreApplication::postEvent(main, new StitchDoneEvent(std::move(job)));
  };
  // The job copies the pictures (header, palette and rows), so closing a window while
  // it runs takes nothing from it.
  std::shared_ptr<StitchImageContext> job =
      StitchImageContext::Create(PicturesOf(entries), *options, AllCaptured(entries, all), CommonResolution(entries, all),
                                 merge.stitch ? merge.stitch : StitchFunction(PixworkStitch), hand_over);
  const auto run = merge.run_progress ? merge.run_progress : RunStitchProgress;
  if (!job || !run(&strip, job)) ShowMessageBox(&strip, xlate_qstring("ids_stitchfail"), MessageIcon::Error);
}

// The merged picture opens uncalibrated in a new image window, with the last
// picture's resolution.
void RunHdr(CThumbnailView& strip, CMainFrame* main, const StripMergeServices& merge) {
  const std::vector<OpenImageEntry> entries = CollectMergeCandidates(strip);
  if (entries.size() < 2 || !main) return;
  const std::vector<const Dib*> pictures = PicturesOf(entries);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Dib result = merge.hdr ? merge.hdr(pictures) : PixworkHdr(pictures);
  QApplication::restoreOverrideCursor();
  if (!result) {
    ShowMessageBox(&strip, xlate_qstring("ids_hdrfail"), MessageIcon::Error);
    return;
  }
  NewFrameOptions options;
  options.pixel_scale = entries.back().resolution;
  OpenDibInNewFrame(main, result, std::move(options));
}

// The wizard of the open pictures without their selection page (mode 2), then the
// progress dialog, which opens the result in the main frame.
void ProgramEdf(QWidget* owner, const std::vector<OpenImageEntry>& entries, bool captured, double resolution,
                CMainFrame* main, ProfileStore* profile) {
  if (!profile) return;
  CEdfPropertySheet sheet(2, *profile, {}, owner);
  if (sheet.DoModal() != kEdfWizardFinish) return;
  CEDFProgessDlg progress(2, PicturesOf(entries), sheet.method, sheet.alignment, sheet.options, captured, resolution,
                          main, owner);
  progress.exec();
}

// Focus stacking works on 24-bit pictures only, so it takes the 24-bit candidates
// rather than those of whichever depth comes first.
void RunEdf(CThumbnailView& strip, CMainFrame* main, const StripMergeServices& merge) {
  const std::vector<OpenImageEntry> entries = CollectMergeCandidates(strip, SelectionRule::Edf);
  if (entries.size() < 2) return;
  const std::vector<size_t> all = AllOf(entries);
  const bool captured = AllCaptured(entries, all);
  const double resolution = CommonResolution(entries, all);
  if (merge.edf)
    merge.edf(&strip, entries, captured, resolution);
  else
    ProgramEdf(&strip, entries, captured, resolution, main, merge.profile ? merge.profile : TheViewServices().profile);
}

// The context menu's entries in order: id 0 a separator, -1 opens the report popup and
// -2 closes it; `astronomy` marks the entries the astronomy edition's menu keeps.
struct StripMenuEntry {
  int id;
  const char* text;
  bool astronomy;
};
constexpr StripMenuEntry kStripMenu[] = {
    {kCmdQuickSave, "&Quick Save...", false},
    {kBatchSaveCmd, "&Batch Save...", true},
    {0, nullptr, true},
    {kStripCmdClose, "&Close", true},
    {kStripCmdCloseOthers, "Close Ot&hers", true},
    {kStripCmdDelete, "&Delete", true},
    {0, nullptr, true},
    {kCmdFileProperties, "&File Properties...", true},
    {kStripCmdCopyFullPath, "Cop&y Full Path", true},
    {kCmdBrowseFolder, "&Browse Containing Folder", true},
    {kCmdOpenFolder, "&Open Containing Folder", true},
    {kCmdExternalApp, "Externa&l Application", false},
    {0, nullptr, false},
    {kStripCmdCompare, "Co&mpare", false},
    {kStripCmdStitch, "S&titch...", false},
    {kStripCmdHdr, "&High Dynamic Range (HDR)...", false},
    {kStripCmdComposite, "Color Co&mposite...", false},
    {kStripCmdEdf, "ED&F...", false},
    {0, nullptr, false},
    {kCmdCurrentReport, "Current &Report...", false},
    {-1, "Re&port", false},
    {kCmdFirstReport, "No Report", false},
    {-2, nullptr, false},
    {0, nullptr, false},
    {kCmdDbInsert, "&Insert into Database...", false},
};

// Each selected window's picture as a database record, in display order; nothing is
// inserted when one cannot be made (the live cell gives none). Pictures without a file
// become the records they were stored as.
void InsertIntoDatabase(CThumbnailView& strip) {
  const ViewServices::HandOn& h = strip.Services().handOn;
  if (!h.insertImages) return;
  std::vector<CScopeView*> views;
  std::vector<DbInsertItem> items;
  for (const ThumbnailItem& i : Selected(strip)) {
    items.emplace_back();
    if (IsLive(*i) || !ExportForDatabase(*i->view, items.back())) return;
    views.push_back(i->view);
  }
  if (items.empty() || !h.insertImages(items)) return;
  for (size_t n = 0; n < views.size(); ++n) SetDbRecordKey(*views[n], items[n].recordKey);
}

// The selected pictures (not the live cell) in the order the user selected them.
std::vector<CScopeView*> ReportViews(const CThumbnailView& strip) {
  std::vector<ThumbnailItem> selected = Selected(strip);
  std::erase_if(selected, [](const ThumbnailItem& i) { return IsLive(*i) || !i->view->HasImage(); });
  std::stable_sort(selected.begin(), selected.end(),
                   [](const ThumbnailItem& a, const ThumbnailItem& b) { return a->selectionOrder < b->selectionOrder; });
  std::vector<CScopeView*> views;
  for (const ThumbnailItem& i : selected) views.push_back(i->view);
  return views;
}

// One export options question for all pictures, sized by the first; each picture is
// then rendered with those options and reported with its view's measurements.
void Report(CThumbnailView& strip, const QString& templateName) {
  const ViewServices& s = strip.Services();
  if (!s.handOn.generateViewsReport) return;
  std::vector<CScopeView*> views = ReportViews(strip);
  if (views.empty()) return;
  OverlayOptions options;
  if (s.capture.exportOptions) {
    const bool objects = std::any_of(views.begin(), views.end(), [&s](const CScopeView* v) {
      return s.layerMenu.objectTotal && s.layerMenu.objectTotal(v) > 0;
    });
    const bool show = objects && (s.profile ? s.profile->GetProfileInt("ExportOptions", "ShowDlg", 1) : 1) != 0;
    const std::optional<OverlayOptions> asked =
        s.capture.exportOptions(views.front(), int(views.front()->Picture().height()), show);
    if (!asked) return;
    options = *asked;
  }
  std::vector<Dib> pictures;
  std::vector<CScopeView*> rendered;
  for (CScopeView* v : views) {
    Dib picture = v->RenderWithMeasurements(nullptr, &options, nullptr, nullptr);
    if (picture.empty()) continue;
    pictures.push_back(std::move(picture));
    rendered.push_back(v);
  }
  if (!rendered.empty()) s.handOn.generateViewsReport(rendered, pictures, templateName);
}

bool IsReportCommand(int command) {
  return command == kCmdCurrentReport || (command >= kCmdFirstReport && command <= kCmdLastReport);
}

bool CompositeOpen(const ViewServices& s) {
  return (s.composite.imageOpen && s.composite.imageOpen()) || (s.composite.liveOpen && s.composite.liveOpen());
}

// The live cell alone: the live view's own composite, which needs a source. Else the
// first selected picture decides: it must be able to be a channel and not be one yet.
bool CompositeEnabled(const CThumbnailView& strip) {
  if (CompositeOpen(strip.Services())) return false;
  const std::vector<ThumbnailItem> selected = Selected(strip);
  if (selected.size() == 1 && IsLive(*selected[0]))
    return ColourCompositeEnabled(*selected[0]->view, kStripCmdComposite) == true;
  for (const ThumbnailItem& i : selected) {
    if (IsLive(*i)) continue;
    const CScopeView& v = *i->view;
    return v.HasImage() && IsCompositeChannelImage(&v.Picture()) && !CompositeBusy(v);
  }
  return false;
}

// The channels come in the order the user selected the cells.
void RunComposite(CThumbnailView& strip) {
  if (!CompositeEnabled(strip)) return;
  std::vector<ThumbnailItem> selected = Selected(strip);
  if (selected.size() == 1 && IsLive(*selected[0])) {
    RunColourComposite(*selected[0]->view, kStripCmdComposite);
    return;
  }
  std::erase_if(selected, [](const ThumbnailItem& i) { return IsLive(*i); });
  std::stable_sort(selected.begin(), selected.end(),
                   [](const ThumbnailItem& a, const ThumbnailItem& b) { return a->selectionOrder < b->selectionOrder; });
  std::vector<CScopeView*> ordered;
  for (const ThumbnailItem& i : selected) ordered.push_back(i->view);
  ComposeViewsInOrder(strip.Services(), ordered);
}

}  // namespace

std::vector<OpenImageEntry> CollectMergeCandidates(const CThumbnailView& strip, SelectionRule rule) {
  std::vector<OpenImageEntry> candidates;
  // All pictures only when nothing at all is selected (a selected live cell counts).
  const bool any_selected = !Selected(strip).empty();
  for (const ThumbnailItem& i : strip.Items()) {
    if (!i->view || IsLive(*i) || !i->view->HasImage() || (any_selected && !i->selected)) continue;
    const CScopeView& v = *i->view;
    candidates.push_back({QFile::encodeName(v.Path()).toStdString(), &v.Picture(), v.Resolution(), v.Captured()});
  }
  std::vector<OpenImageEntry> taken;
  for (size_t index : CollectCandidates(candidates, rule)) taken.push_back(candidates[index]);
  return taken;
}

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

QMenu* MakeStripContextMenu(QWidget* parent, Edition edition, const std::function<std::optional<bool>(int)>& enabled,
                            const std::function<void(int)>& run, const QStringList& reportTemplates) {
  const bool astronomy = edition == Edition::kAstronomy;
  auto* menu = new QMenu(parent);
  menu->setObjectName(QString::number(astronomy ? 513 : 405));
  std::vector<QMenu*> menus{menu};
  for (const StripMenuEntry& entry : kStripMenu) {
    if (astronomy && !entry.astronomy) continue;
    if (entry.id == 0) {
      menus.back()->addSeparator();
    } else if (entry.id == -1) {
      menus.push_back(menus.back()->addMenu(QString::fromUtf8(entry.text)));
    } else if (entry.id == -2) {
      menus.pop_back();
    } else if (entry.id == kCmdFirstReport) {
      UpdateReportMenu(*menus.back(), reportTemplates, enabled(entry.id).value_or(false), run);
    } else {
      QAction* action = menus.back()->addAction(QString::fromUtf8(entry.text));
      action->setObjectName(QString::number(entry.id));
      action->setEnabled(enabled(entry.id).value_or(false));
      QObject::connect(action, &QAction::triggered, menu, [run, id = entry.id] { run(id); });
    }
  }
  xlate_menu(menu);
  return menu;
}

std::optional<bool> StripCommandEnabled(const CThumbnailView& strip, int command) {
  if (IsFileCommand(command)) {
    CScopeView* view = OnlySelectedFile(strip);
    return view && ViewFileCommandEnabled(*view, command) == true;
  }
  // The popup's entries are on when the current template's command is.
  if (IsReportCommand(command)) command = kCmdCurrentReport;
  switch (command) {
    case kStripCmdClose:
    case kStripCmdDelete: return !Selected(strip).empty();
    case kStripCmdCloseOthers: return !Selected(strip, false).empty();
    case kStripCmdCopyFullPath: {
      const TThumbnail* only = OnlySelectedPicture(strip);
      return only && !only->view->Path().isEmpty();
    }
    case kCmdQuickSave: {
      const std::vector<ThumbnailItem> selected = Selected(strip);
      return std::any_of(selected.begin(), selected.end(), [](const ThumbnailItem& i) {
        return !IsLive(*i) && SaveCommandEnabled(*i->view, kCmdQuickSave) == true;
      });
    }
    case kBatchSaveCmd: {
      const std::vector<ThumbnailItem> selected = Selected(strip);
      return std::any_of(selected.begin(), selected.end(), [](const ThumbnailItem& i) {
        return !IsLive(*i) && i->view->HasImage() && HasUnsavedChanges(*i->view);
      });
    }
    case kCmdDbInsert: {
      const ViewServices::HandOn& h = strip.Services().handOn;
      return h.insertImages && h.databaseConnected && h.databaseConnected() && FirstSelectedPicture(strip) != nullptr;
    }
    case kCmdExternalApp: {
      const auto& program = strip.Services().handOn.externalProgram;
      return Selected(strip).size() == 1 && program && !program().isEmpty();
    }
    case kStripCmdCompare: return CollectCompareViews(strip).has_value();
    case kCmdCurrentReport: return strip.Services().handOn.generateViewsReport && !ReportViews(strip).empty();
    case kStripCmdStitch:
    case kStripCmdHdr: return CollectMergeCandidates(strip).size() >= 2;
    case kStripCmdEdf: return CollectMergeCandidates(strip, SelectionRule::Edf).size() >= 2;
    case kStripCmdComposite: return CompositeEnabled(strip);
    default: return std::nullopt;
  }
}

bool RunStripCommand(CThumbnailView& strip, CMainFrame* main, int command, const StripMergeServices& merge) {
  if (IsFileCommand(command)) {
    if (CScopeView* view = OnlySelectedFile(strip)) RunViewFileCommand(*view, command);
    return true;
  }
  if (IsReportCommand(command)) {
    if (command == kCmdCurrentReport) {
      Report(strip, QString());
    } else {
      // The entry of the list as it is now; one past its end does nothing.
      const QStringList templates = ReportTemplates(strip.Services());
      if (const int index = command - kCmdFirstReport; index < templates.size()) Report(strip, templates[index]);
    }
    return true;
  }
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
    case kCmdQuickSave:
      // Every selected window saves, the live one snapping its picture.
      for (const ThumbnailItem& i : Selected(strip))
        if (i->view) i->view->QuickSave();
      return true;
    case kBatchSaveCmd:
      // The main frame's Batch Save, on the selected pictures only.
      if (BatchSaveCommand* batch = main ? main->findChild<BatchSaveCommand*>() : nullptr) {
        std::vector<SavableView*> views;
        for (const ThumbnailItem& i : Selected(strip))
          if (auto* savable = dynamic_cast<SavableView*>(i->view.data()); savable && !IsLive(*i))
            views.push_back(savable);
        batch->SaveViews(views);
      }
      return true;
    case kCmdDbInsert: InsertIntoDatabase(strip); return true;
    case kCmdExternalApp:
      // The live cell alone gives no picture to hand on.
      if (CScopeView* view = FirstSelectedPicture(strip); view && Selected(strip).size() == 1)
        RunHandOnCommand(*view, kCmdExternalApp);
      return true;
    case kStripCmdCompare: {
      std::optional<std::vector<ComparePane>> panes = CollectCompareViews(strip);
      if (!panes || !main) return true;
      auto* frame = qobject_cast<CCompareFrame*>(
          main->CreateChildFrame(QStringLiteral("CCompareFrame"), kCompareFrameResource, true));
      if (frame) frame->View()->SetImages(std::move(*panes));
      return true;
    }
    case kStripCmdStitch: RunStitch(strip, main, merge); return true;
    case kStripCmdHdr: RunHdr(strip, main, merge); return true;
    case kStripCmdEdf: RunEdf(strip, main, merge); return true;
    case kStripCmdComposite: RunComposite(strip); return true;
    default: return false;
  }
}

}  // namespace kestrix
