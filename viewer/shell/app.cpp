#include "app_services.h"
#include "app.h"
#include "grid_services.h"
#include "view/live_geometry.h"
#include "view/magnification_dialogs.h"
#include "view/hand_on.h"
#include "view/scope_frame.h"
#include "view/view_services.h"
#include "view/calibrate_dialog.h"
#include "view/scope_view.h"
#include "image_frames.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

#include <QStandardPaths>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>
#include <QToolBar>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app_paths.h"
#include "app_commands.h"
#include "bar_context_menus.h"
#include "batch_save_command.h"
#include "file_report_commands.h"
#include "child_command_states.h"
#include "branding_public_key.h"
#include "kernel_files.h"
#include "dye_list.h"
#include "dye_list_dialog.h"
#include "composite_dialog.h"
#include "edf_progress_dialog.h"
#include "hdr_dialog.h"
#include "stacking_dialog.h"
#include "stitch_wizard.h"
#include "exposure_text.h"
#include "imaging/fits_inflate_progress.h"
#include "view/exposure_state.h"
#include "camera/batch_record_page.h"
#include "camera/camera_cool_dialog.h"
#include "camera/camera_preset_dialog.h"
#include "camera/camera_roi_dialog.h"
#include "camera/camera_correction_dialogs.h"
#include "camera/camera_wb_dialogs.h"
#include "camera/camera_hsb_dialog.h"
#include "camera/camera_abb_dialogs.h"
#include "camera/camera_ls_dialogs.h"
#include "camera/camera_flip_rotate_dialogs.h"
#include "camera/camera_pseudo_dialog.h"
#include "camera/camera_format_dialog.h"
#include "camera/camera_fw_dialog.h"
#include "camera/camera_nose_dialog.h"
#include "camera/camera_livestack_dialog.h"
#include "camera/camera_mode_dialogs.h"
#include "camera/camera_framerate_dialogs.h"
#include "camera/camera_sensor_corrections_dialogs.h"
#include "camera/camera_image_slider_dialogs.h"
#include "camera/camera_histogram_dialog.h"
#include "camera/camera_pixel_format_dialogs.h"
#include "camera/camera_bin_dialogs.h"
#include "camera/camera_bps_light_codec_dialogs.h"
#include "camera/camera_misc_device_dialogs.h"
#include "camera/camera_misc_dialogs.h"
#include "camera/camera_shutter_dialog.h"
#include "camera/camera_motor_dialog.h"
#include "camera/camera_af_dialog.h"
#include "camera/camera_afdm_dialog.h"
#include "camera/camera_lens_dialog.h"
#include "camera/camera_wb_uvc_dialog.h"
#include "camera/camera_hsb_device_dialogs.h"
#include "camera/camera_wb_family_dialogs.h"
#include "camera/camera_net_gain_wb_dialogs.h"
#include "camera/camera_exposure_dialog.h"
#include "camera/camera_pane.h"
#include "camera/camera_preview_dialog.h"
#include "camera/camera_trigger_dialog.h"
#include "camera/dialog_registry.h"
#include "capture/live_frame.h"
#include "edf_view.h"
#include "capture/live_stitch.h"
#include "capture/watermark_dialog.h"
#include "command_line_files.h"
#include "demosaic_callback.h"
#include "device_messages.h"
#include "device_monitor.h"
#include "frame_bar_state.h"
#include "error_boxes.h"
#include "frame_live_commands.h"
#include "frame_open_handlers.h"
#include "overlay_pages.h"
#include "target_pages.h"
#include "magnification_table.h"
#include "nose_dialog.h"
#include "frame_save_prompt.h"
#include "save_prompts.h"
#include "frame_window_commands.h"
#include "layer_menu.h"
#include "picture_menus.h"
#include "maintenance_dialogs.h"
#include "adjust_dialogs.h"
#include "command_routing.h"
#include "main_frame_menus.h"
#include "measurement_notify.h"
#include "measurement_panes.h"
#include "property_list.h"
#include "segment_export.h"
#include "message_box_sink.h"
#include "screen_dpi.h"
#include "option_commands.h"
#include "def_option_sheet.h"
#include "pixwork_services.h"
#include "process_commands.h"
#include "report/mosaic_sheet.h"
#include "result_pictures.h"
#include "tab_group_commands.h"
#include "ui_style_commands.h"
#include "open_documents.h"
#include "open_image_commands.h"
#include "program_metadata_store.h"
#include "capture/capture_profile.h"
#include "capture/batch_save_dialog.h"
#include "capture/timelapse_wizard.h"
#include "capture/save_workers.h"
#include "capture/record_naming.h"
#include "rename_dlgs.h"
#include "program_save_road.h"
#include "save_image_file.h"
#include "status_bar_more_click.h"
#include "layout_check.h"
#include "splash_picture.h"
#include "splash_window.h"
#include "themed_icon.h"
#include "win/clock.h"
#include "win/hresult.h"
#include "profile_store.h"
#include "pixwork/pixwork.h"
#include "rastio/iopt.h"
#include "visual_style.h"
#include "vgrab_qt.h"
#include "xlate.h"
#include "xlate_qt.h"
#include "status_layouts.h"
#include "measure_list.h"

namespace kestrix {
namespace {

constexpr int kFatalExitCode = 1;

StartupResult Fatal(const QString& message) { return {false, kFatalExitCode, message}; }

// The capture engine's devices as (id, shown name), with the branding's device names;
// the whole entries are kept for the device commands.
std::vector<std::pair<QString, QString>> EnumerateDevices(AppState& s) {
  RefreshDeviceList(s.device_entries, s.branding.device_names, EngineDeviceSource());
  std::vector<std::pair<QString, QString>> list;
  list.reserve(s.device_entries.size());
  for (const CaptureDeviceEntry& e : s.device_entries) list.emplace_back(e.id, e.display_name);
  return list;
}

QByteArray StoredBytes(const ProfileStore& profile, const char* value) {
  const auto bytes = profile.GetProfileBinary(kWorkspace, value);
  return bytes ? QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())) : QByteArray();
}

std::vector<uint8_t> Bytes(const QByteArray& data) { return {data.begin(), data.end()}; }

// The batch-save dialog over the capture naming, for Batch Save and the "Save Files"
// question's batch answer.
BatchSaveDialog ProgramBatchSaveDialog(AppState* s) {
  return [s]() -> std::optional<BatchSaveChoice> {
    if (!s->capture_profile) return std::nullopt;
    return RunBatchSaveDialog(s->main_frame.get(), *s->capture_profile,
                              ShowErrnoErrorBox);
  };
}

// Several instances may run in the astronomy edition, in the hidden mode and for the
// one exempt company (exact name).
bool SingleInstanceApplies(const AppEnvironment& env, const AppState& s) {
  const QString& exempt = s.machine.single_instance_exempt_company;
  return !env.runtime_dir.isEmpty() && !s.branding.astro_edition && !s.machine.hidden_mode &&
         (exempt.isEmpty() || exempt != s.branding.company);
}

// Command 30904 edits the clipping fractions of the views' Auto Level and Auto
// Contrast; it opens the Setup popup, before the measurement options join it.
void AttachAutoCorrection(AppState* s) {
  CMainFrame* frame = s->main_frame.get();
  HandleCommand(frame, kCmdAutoCorrection, frame, [s, frame] {
    CAutoClippingDlg dialog(s->image_settings, frame);
    dialog.exec();
  });
  const QList<QAction*> top = frame->menuBar()->actions();
  if (kSetupPosition < top.size())
    if (QMenu* setup = top[kSetupPosition]->menu()) {
      setup->insertAction(setup->actions().value(0), frame->Action(kCmdAutoCorrection));
      xlate_menu(setup);
      setup->menuAction()->setVisible(true);
    }
}

// A composite dialog opened over the main frame: centred on it and shown.
void ShowOverFrame(QDialog* dialog, const QWidget* frame) {
  if (frame) dialog->move(frame->geometry().center() - dialog->rect().center());
  dialog->show();
  dialog->raise();
}

// What the live composite takes from a video window's source: the engine's frame hook,
// the source's exposure, the camera pane's exposure dialog, the shown exposure text and
// the live size.
composite::CompositeLiveServices LiveCompositeServices(CScopeFrame* live, CMainFrame* frame,
                                                       const LiveCompositeSetup& setup) {
  composite::CompositeLiveServices services;
  QPointer<CScopeFrame> source = live;
  services.frameHook = [source](bool on, composite::CompositeFrameHook hook, void* context) -> int32_t {
    HVgrab engine = source ? source->liveSource.engine : nullptr;
    return engine ? vgrab_frame_pre(engine, on ? 1 : 0, hook, context) : E_UNEXPECTED;
  };
  services.readExposure = [source](uint32_t* time, uint32_t* gain, uint32_t* automatic) -> HRESULT {
    if (!source) return E_UNEXPECTED;
    int32_t t = 0, g = 0, a = 0;
    const int32_t hr = source->GetExposureState(&t, &g, &a);
    *time = uint32_t(t);
    *gain = uint32_t(g);
    *automatic = uint32_t(a);
    return hr;
  };
  QPointer<CMainFrame> main = frame;
  services.applyExposureAndGain = [main](uint32_t time, uint32_t gain, bool automatic) {
    QDockWidget* dock = main ? main->Pane(kCameraPane) : nullptr;
    if (auto* pane = dock ? qobject_cast<camera::CCameraPane*>(dock->widget()) : nullptr)
      pane->ApplyExposureAndGain(time, gain, automatic);
  };
  services.formatExposure = [](uint32_t us) { return FormatExposureTime(us).toStdString(); };
  services.liveWidth = [w = setup.width] { return w; };
  services.liveHeight = [h = setup.height] { return h; };
  return services;
}

// Cameras of both camera libraries and the engine's device families that report
// exposure and gain.
bool SourceControlsExposure(const LiveSourceRef& source) {
  if (source.kind == kSourceOstrel || source.kind == kSourceVarnix) return true;
  return source.kind == kSourceCaptureDevice && source.subKind >= 1 && source.subKind <= 3;
}

// The colour composite's two dialogs, made once and kept for the run (children of the
// frame): the views open them, F8 captures while the live one is open, the main
// frame's closing and a live video window going end their openings, and their results
// go to the frame as message 1146.
void AttachCompositeWindows(AppState* s, OptionHooks& hooks, TabGroupCommands* tabs) {
  CMainFrame* frame = s->main_frame.get();
  composite::CompositeDialogServices services;
  services.profile = s->profile;
  QPointer<CMainFrame> target = frame;
  services.notify = [target](std::shared_ptr<CompositeRecord> record, int64_t action) {
    if (target) QCoreApplication::postEvent(target, new CompositeResultEvent(std::move(record), action));
  };
  // The view hooks outlive the frame (a later start sets them again): they hold the
  // dialogs weakly.
  const QPointer<composite::CDialogColorComposite> image = new composite::CDialogColorComposite(false, services, frame);
  const QPointer<composite::CDialogColorComposite> live = new composite::CDialogColorComposite(true, services, frame);
  const auto shown = [](const QPointer<composite::CDialogColorComposite>& d) { return d && d->HasWindow(); };
  hooks.composite_window_open = [image, live, shown] { return shown(image) || shown(live); };
  if (AppInputFilter* filter = s->input_filter.get()) {
    QObject::connect(live, &composite::CDialogColorComposite::opened, filter, [filter, live] {
      filter->SetF8Command([live] {
        if (live) live->OnAdd();
      });
    });
    QObject::connect(live, &composite::CDialogColorComposite::closed, filter, [filter] { filter->SetF8Command({}); });
  }
  ViewServices& views = TheViewServices();
  views.composite.imageOpen = [image, shown] { return shown(image); };
  views.composite.liveOpen = [live, shown] { return shown(live); };
  views.composite.openImage = [image, frame](const std::vector<CompositeChannel>& channels) {
    std::vector<composite::CompositeSource> sources = channels;
    sources.push_back({});
    if (!image || !image->CreateWithImages(frame, sources)) return false;
    ShowOverFrame(image, frame);
    return true;
  };
  views.composite.openLive = [live, frame](CScopeView*, LiveCompositeSetup setup) {
    auto* video = qobject_cast<CScopeFrame*>(setup.frame);
    if (!video || !live) return;
    const bool exposure = SourceControlsExposure(video->liveSource);
    if (live->StartLive(video, exposure, setup.width, setup.height, frame, LiveCompositeServices(video, frame, setup)))
      ShowOverFrame(live, frame);
  };
  // Closing the program: every child frame first (the sources the composite holds
  // busy must be able to close), then the composite windows.
  frame->SetCloseChildFrames([self = QPointer<TabGroupCommands>(tabs), area = frame->TabGroups(),
                              image](QWidget* keep) {
    const bool all = keep == nullptr && image;
    if (all) image->HoldSourceViews(false);
    const bool closed = self ? self->CloseAll(keep) : area->CloseAll(keep);
    if (all && closed) composite::CloseCompositeWindows();
    if (all && !closed && image->HasWindow()) image->HoldSourceViews(true);
    return closed;
  });
  // A live video window goes: the composites end before its capture engine does.
  QObject::connect(frame->TabGroups(), &TabGroupArea::ChildClosed, frame, [](QWidget* child) {
    const auto* video = qobject_cast<CScopeFrame*>(child);
    if (video && IsLiveKind(video->Kind())) composite::CloseCompositeWindows();
  });
}

// Tab groups, styles, results and the option commands. The measurement options, dye
// list, grid preset manager and composite windows join here as their parts arrive.
void AttachLayoutCommands(AppState* s, const QString& program_dir) {
  CMainFrame* frame = s->main_frame.get();
  const Edition edition = s->branding.astro_edition ? Edition::kAstronomy : Edition::kStandard;
  // Closing several frames asks "Save Files" once for their modified images.
  auto* tabs = new TabGroupCommands(frame);
  tabs->SetSavePrompt(FrameSavePrompt(edition, s->auto_save.get(), frame, ProgramBatchSaveDialog(s)));
  new BarContextMenus(frame);
  FollowUiStyle(frame);
  HandleResultMessages(frame);
  OptionHooks hooks;
  hooks.units = [s] { return std::vector<UnitEntry>(s->measure.units.table.begin(), s->measure.units.table.end()); };
  hooks.current_unit = [s] { return s->measure.units.CurrentUnit; };
  hooks.set_current_unit = [s](int index) { s->toolbar_sources->SetCurrentUnit(index); };
  if (edition != Edition::kAstronomy)
    hooks.show_measurement_options = [s](int page, QWidget* parent) { ShowMeasurementOptions(s->measure, page, parent); };
  const QString dye = QStringLiteral("kestrix.dye");
  hooks.dye_app_data_file =
      GetAppDataFilePath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), s->branding.company,
                         s->branding.product, QStringLiteral("dye"));
  hooks.dye_module_file = GetModuleDataFilePath(program_dir, dye);
  // The dye list dialog edits the per-user copy; the colour dialogs and the dye names
  // read the same two files, so the command's enabling and the dialogs agree.
  SetDyeListFiles(hooks.dye_app_data_file.toStdString(), hooks.dye_module_file.toStdString());
  hooks.run_dye_list = [](QWidget* parent) { RunDyeListDialog(parent); };
  AttachCompositeWindows(s, hooks, tabs);
  LoadAppGridPresets(*s);
  SetGridOptionHooks(s, hooks);
  AttachGridServices(s, new OptionCommands(frame, edition, std::move(hooks)), edition);
}

// A filter of the form "Name|*.ext|...||" as the file dialog reads it.
QString FileDialogFilter(const QString& pairs) {
  const QStringList parts = pairs.split(u'|', Qt::SkipEmptyParts);
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
  return filters.join(QStringLiteral(";;"));
}

// The camera pane, the contents of its dock; made before the live commands that
// reach it and the device messages that fill its list.
// The camera pane's nosepiece group while it has a window, or null.
camera::CCameraNoseDlg* NosepieceGroup(camera::CCameraPane* pane) {
  auto* nose = dynamic_cast<camera::CCameraNoseDlg*>(pane->Dialog("CCameraNoseDlg"));
  return nose != nullptr && nose->HasWindow() ? nose : nullptr;
}

camera::CCameraPane* MakeCameraPane(AppState* s) {
  CMainFrame* frame = s->main_frame.get();
  QDockWidget* dock = frame->Pane(kCameraPane);
  if (dock == nullptr || s->profile == nullptr) return nullptr;
  camera::CameraPaneSetup setup;
  setup.profile = s->profile;
  camera::RegisterExposureDialogs(camera::ProgramDialogRegistry());
  camera::RegisterThermalDialogs(camera::ProgramDialogRegistry());
  camera::RegisterWhiteBalanceDialogs(camera::ProgramDialogRegistry());
  camera::RegisterColourAdjustDialogs(camera::ProgramDialogRegistry());
  camera::RegisterBlackBalanceDialogs(camera::ProgramDialogRegistry());
  camera::RegisterPowerFrequencyDialogs(camera::ProgramDialogRegistry());
  camera::RegisterOrientationDialogs(camera::ProgramDialogRegistry());
  camera::RegisterPseudoColourDialog(camera::ProgramDialogRegistry());
  camera::RegisterFormatDialog(camera::ProgramDialogRegistry());
  camera::RegisterModeDialogs(camera::ProgramDialogRegistry());
  camera::RegisterFrameRateDialogs(camera::ProgramDialogRegistry());
  camera::RegisterSensorCorrectionDialogs(camera::ProgramDialogRegistry());
  camera::RegisterImageSliderDialogs(camera::ProgramDialogRegistry());
  camera::RegisterHistogramDialog(camera::ProgramDialogRegistry());
  camera::RegisterPixelFormatDialogs(camera::ProgramDialogRegistry());
  camera::RegisterBinningDialogs(camera::ProgramDialogRegistry());
  camera::RegisterBpsLightCodecDialogs(camera::ProgramDialogRegistry());
  camera::RegisterMiscDialogs(camera::ProgramDialogRegistry());
  camera::RegisterMiscDeviceDialogs(camera::ProgramDialogRegistry());
  camera::RegisterShutterDialog(camera::ProgramDialogRegistry());
  camera::RegisterUvcWhiteBalanceDialog(camera::ProgramDialogRegistry());
  camera::RegisterDeviceColourAdjustDialogs(camera::ProgramDialogRegistry());
  camera::RegisterFamilyWhiteBalanceDialogs(camera::ProgramDialogRegistry());
  camera::RegisterNetGainWhiteBalanceDialogs(camera::ProgramDialogRegistry());
  camera::RegisterCorrectionDialogs(camera::ProgramDialogRegistry());
  camera::RegisterPreviewDialog(camera::ProgramDialogRegistry());
  camera::RegisterTriggerDialogs(camera::ProgramDialogRegistry());
  camera::RegisterPresetDialogs(camera::ProgramDialogRegistry());
  camera::RegisterRoiDialogs(camera::ProgramDialogRegistry());
  camera::RegisterMotorDialog(camera::ProgramDialogRegistry());
  camera::RegisterFilterWheelDialog(camera::ProgramDialogRegistry());
  camera::RegisterAfDialog(camera::ProgramDialogRegistry());
  camera::RegisterAfdmDialog(camera::ProgramDialogRegistry());
  camera::RegisterLensDialog(camera::ProgramDialogRegistry());
  camera::RegisterNosepieceDialog(camera::ProgramDialogRegistry());
  camera::RegisterLiveStackDialog(camera::ProgramDialogRegistry());
  setup.registry = &camera::ProgramDialogRegistry();
  if (s->ostrel) setup.defaultAeGain = s->ostrel->default_ae_target;
  // The lens group's names of lens ids and focus step, as the library answers them.
  if (s->ostrel) {
    setup.afStep = s->ostrel->af_step_count;
    if (auto* lensName = reinterpret_cast<const char* (*)(uint16_t)>(s->ostrel->Entry("DllLensName")))
      setup.lensName = lensName;
  }
  setup.sidebarWord = s->branding.camera_sidebar;
  setup.hiddenGroups = s->branding.camera_sections;
  setup.astronomy = s->branding.astro_edition;
  setup.rgbGain = s->settings.rgb_gain;
  setup.language = xlate_current();
  // The nosepiece group shows while the nosepiece table is configured.
  setup.nosepieceConfigured = [s] { return s->measure.nosepiece.table && s->measure.nosepiece.table->IsActive(); };
  // The nosepiece group: the application's table, the table dialog the application
  // keeps, the live view's calibration and the toolbar's calibration list.
  setup.nose.nosepiece = &s->measure.nosepiece;
  setup.nose.tableDialogOpen = [frame] {
    const auto* commands = frame->findChild<AppCommands*>();
    return commands != nullptr && commands->NosepieceDialog() != nullptr;
  };
  setup.nose.openCalibrateDialog = [s](int objective, NosepieceTable& table) {
    if (s->measure.open_calibrate_dialog) s->measure.open_calibrate_dialog(objective, table);
  };
  setup.nose.selectCurrentCalibration = [frame] {
    if (MainToolbar* bar = frame->Toolbar()) bar->SelectCurrentCalibration();
  };
  setup.nose.systemErrorText = [](uint32_t code) { return GetSystemErrorText(code); };
  // An entry of the device list runs its device command; the commands end at the
  // thirtieth entry, and the entries past it open their device directly.
  setup.openDevice = [frame](int index) {
    if (index >= 0 && index < kDeviceCmdCount) {
      frame->Routing().Update();  // the list may have changed since the last update pass
      frame->Action(kFirstDeviceCmd + index)->trigger();
    } else if (auto* handlers = frame->findChild<FrameOpenHandlers*>()) {
      handlers->OpenDevice(index);
    }
  };
  // The libraries' calls: Varnix by its bound names, the engine directly, Ostrel's
  // enumeration for a connected filter wheel.
  if (s->varnix) setup.varnix = camera::VarnixCalls([s](const char* name) { return s->varnix->Entry(name); });
  setup.engineEnumeratesNames = [] { return camera::EngineCalls::EnumName(); };
  setup.filterWheelConnected = [s] {
    return s->ostrel && camera::FilterWheelAmong(reinterpret_cast<camera::EnumerateDevices>(s->ostrel->Entry("EnumV2")));
  };
  // The filter-wheel group opens the wheel itself through the bound list and open.
  if (s->ostrel) {
    setup.enumerateDevices = reinterpret_cast<camera::EnumerateDevices>(s->ostrel->Entry("EnumV2"));
    setup.openDeviceById = reinterpret_cast<camera::OpenDeviceById>(s->ostrel->Entry("Open"));
  }
  // The live window the pane follows is the live commands' current one.
  setup.liveFrame = [frame]() -> LiveFrameOps* {
    auto* live = frame->findChild<FrameLiveCommands*>();
    return live != nullptr ? live->CurrentCameraView() : nullptr;
  };
  setup.postToLiveWindow = [frame](int message, uint64_t wparam, int64_t lparam) {
    auto* live = frame->findChild<FrameLiveCommands*>();
    LiveFrameOps* view = live != nullptr ? live->CurrentCameraView() : nullptr;
    if (QWidget* window = view != nullptr ? view->Window() : nullptr)
      QCoreApplication::postEvent(window, new FrameMessage(message, wparam, lparam));
  };
  setup.showErrorBox = [](int32_t code, const QString& prefix) {
    if (prefix.isEmpty())
      ShowSystemErrorBox(uint32_t(code));
    else
      ShowPrefixedSystemErrorBox(uint32_t(code), prefix);
  };
  // A network camera's address record (the library's network exports; none without them).
  if (s->ostrel) {
    using ReadRecord = int32_t (*)(const char*, const char*, uint32_t, void*);
    using WriteRecord = int32_t (*)(const char*, const char*, uint32_t, const void*);
    if (auto read = reinterpret_cast<ReadRecord>(s->ostrel->Entry("DllGigeReadId"))) setup.readNetworkRecord = read;
    if (auto write = reinterpret_cast<WriteRecord>(s->ostrel->Entry("DllGigeWriteId"))) setup.writeNetworkRecord = write;
  }
  setup.hiddenMode = s->machine.hidden_mode;
  setup.triggerRetry = s->machine.trigger_retry && !s->machine.hidden_mode;
  setup.liveSizes = [] {
    const LiveGeometry& g = TheLiveGeometry();
    return camera::LiveStillVideoSizes{g.videoWidth, g.videoHeight, g.stillWidth, g.stillHeight};
  };
  setup.frameCommand = [frame](int command) {
    if (QAction* action = frame->Action(command)) action->trigger();
  };
  setup.postToMainFrame = [frame](int message, uint64_t wparam, int64_t lparam) {
    QCoreApplication::postEvent(frame, new FrameMessage(message, wparam, lparam));
  };
  setup.chooseSaveFile = [frame](const QString& filter, const QString& extension) {
    QFileDialog dialog(frame);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(FileDialogFilter(filter));
    dialog.setDefaultSuffix(extension.mid(1));
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                   : QString();
  };
  setup.chooseOpenFile = [frame](const QString& filter) {
    QFileDialog dialog(frame);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(FileDialogFilter(filter));
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                   : QString();
  };
  auto* pane = new camera::CCameraPane(std::move(setup), dock);
  camera::DockCameraPane(dock, pane);
  pane->Create();
  // A nosepiece table switching between configured and not builds the groups anew.
  s->measure.rebuild_camera_pages = [pane] {
    pane->ClearRebuildRequest();
    pane->RebuildGroups();
  };
  // A new table closes the nosepiece's port and opens the new one; an objective chosen
  // in the toolbar's list turns a motorised nosepiece to it.
  s->measure.nose_port = [pane](const NosepieceTable&) {
    if (camera::CCameraNoseDlg* nose = NosepieceGroup(pane)) nose->ApplyTable();
  };
  if (s->toolbar_sources) {
    s->toolbar_sources->SetObjectiveChosen([pane](int index) {
      if (camera::CCameraNoseDlg* nose = NosepieceGroup(pane)) nose->SendMoveCommand(index);
    });
  }
  return pane;
}

std::vector<QString> DisplayNames(const DeviceList& devices) {
  std::vector<QString> names;
  for (const auto& [id, name] : devices) names.push_back(name);
  return names;
}

// The live result views the main frame holds: stopping them keeps their results.
class ProgramLiveResultViews final : public LiveResultViews {
 public:
  void StopLiveStitching() override {
    if (CStitchView* view = CurrentLiveStitchView()) view->StopStitch(true);
  }
  void StopLiveFocusStacking() override {
    if (CEdfView* view = CurrentLiveEdfView()) view->StopEdf(true);
  }
};
LiveResultViews& ProgramLiveResults() {
  static ProgramLiveResultViews views;
  return views;
}

// The frame's window commands and stored keys; device changes refresh the list, the camera pane's
// device group shows it, and the factory-mode dialog refreshes it when the mode changed.
void AttachFrameCommands(AppState* s, const QString& program_dir) {
  CMainFrame* frame = s->main_frame.get();
  new FrameWindowCommands(frame);
  // Before the keys are read: the live commands bring theirs.
  camera::CCameraPane* pane = MakeCameraPane(s);
  LiveCommandHooks hooks;
  hooks.pane = pane;
  hooks.results = &ProgramLiveResults();
  if (CaptureProfile* capture = s->capture_profile.get()) {
    hooks.auto_capture_folder = [capture] { return QString::fromStdString(capture->GetAstroCaptureFolder()); };
    hooks.record_folder = [capture] { return QString::fromStdString(capture->GetRecordFolder()); };
  }
  hooks.run_watermark = [s](LiveFrameOps& live, int transparency, QWidget* parent) {
    auto* window = qobject_cast<CScopeFrame*>(live.Window());
    auto* source = window ? dynamic_cast<LiveFrameSource*>(window->LiveHolder()) : nullptr;
    if (!source || !source->Engine()) return;
    CWatermarkDlg dialog(source->Engine(), transparency, s->profile, parent);
    dialog.exec();
  };
  const Edition edition = s->branding.astro_edition ? Edition::kAstronomy : Edition::kStandard;
  hooks.run_overlay_sheet = [edition, frame](QWidget* parent) { RunVideoOverlaySheet(edition, frame, parent); };
  AddMarkerTxtPage(s->more_pages, edition, frame);
  AddTargetPage(s->more_pages, s->targets, [frame] { return frame->Toolbar(); });
  if (s->profile) AddBatchRecordPage(s->more_pages, *s->profile);
  if (s->profile)
    new FrameLiveCommands(frame, s->branding.astro_edition ? Edition::kAstronomy : Edition::kStandard, *s->profile,
                          std::move(hooks));
  std::function<int()> queued;
  if (SaveWorkers* workers = s->save_workers.get())
    queued = [workers] { return int(workers->GetBackgroundQueueLengths().total()); };
  frame->SetCloseConditions({LiveTimeLapseRunning(frame), std::move(queued)});
  new ChildCommandStates(frame);
  AttachAutoCorrection(s);
  AttachLayoutCommands(s, program_dir);
  auto refresh = [s] {
    auto now = EnumerateDevices(*s);
    const bool changed = now != s->devices;
    s->devices = std::move(now);
    return changed;
  };
  // The keys the user changed in an earlier run come back.
  s->loaded_bars = FrameBarLayout(frame);
  if (s->profile) {
    ApplyFrameBarLayout(frame, s->loaded_bars, RestoreBarLayout(*s->profile, s->loaded_bars, [frame](int id) {
                          return FrameHasCommand(frame, id);
                        }));
  }
  auto* messages = new DeviceMessages(frame, refresh, [s] { return s->devices; });
  if (pane != nullptr) {
    messages->FillWith([pane](const DeviceList& devices) { pane->RefreshCameraList(DisplayNames(devices)); });
    // A device that arrives may be the nosepiece's port.
    messages->OnArrival([pane] {
      if (camera::CCameraNoseDlg* nose = NosepieceGroup(pane)) nose->OnDeviceArrival();
    });
    pane->RefreshCameraList(DisplayNames(s->devices));
  }
  messages->Watch(new DeviceMonitor(true, frame));
  QObject::connect(frame, &CMainFrame::MaintenanceDialogRequested, frame, [s, frame, refresh](int command) {
    if (command != kFactoryModeCommand) return;
    const MaintenanceLibraries libraries =
        BoundMaintenanceLibraries(s->ostrel ? &*s->ostrel : nullptr, s->varnix ? &*s->varnix : nullptr);
    RunSecretCommand(frame, libraries, refresh,
                     [frame] { QCoreApplication::postEvent(frame, new FrameMessage(kDeviceListChanged, 0, 1)); });
  });
}

// The frame's roads to files, videos and live sources, with the program's dialogs.
void AttachOpenHandlers(AppState* s, Edition edition, std::function<bool()> thumbnail_dragging) {
  FrameOpenServices services;
  services.thumbnail_dragging = std::move(thumbnail_dragging);
  services.edition = edition;
  services.devices = [s] { return s->device_entries; };
  services.choose_file = ChooseFileWithDialog;
  services.ask_url = AskUrlWithDialog;
  // Image stacking plays the video with the sibling library's player.
  services.run_stacking = [s](QWidget* owner, const QString& video) {
    const auto entry = [s](const char* name) { return s->varnix ? s->varnix->Entry(name) : nullptr; };
    return RunStackingDialog(owner, VideoPlayerCalls::Bound(entry), video);
  };
  services.live_views = &s->live_views;
  // The engine's own dialog names the broadcast to show.
  services.choose_broadcast = [](QWidget* owner) -> std::optional<QString> {
    char url[2048];
    if (!vgrab_open_broadcat(owner, url, sizeof url)) return std::nullopt;
    return QString::fromUtf8(url);
  };
  // Live frames start with the start-up's queue lengths and interpolation, the
  // machine's hidden mode and the user's settings.
  services.startup = &s->settings;
  services.hidden_mode = s->machine.hidden_mode;
  services.profile = s->profile;
  // Captures carry the metadata fields the user switched on and the calibration in use.
  if (!s->metadata) s->metadata = LoadProgramMetadataStore(edition == Edition::kAstronomy, *s->profile);
  services.metadata = [store = s->metadata] { return store->PublishedFields(); };
  // Captures name the target chosen on the toolbar.
  services.target_name = [s] {
    return s->toolbar_sources ? s->toolbar_sources->CurrentTarget().toStdString() : std::string();
  };
  services.pixel_scale = [s](int size, int reference) {
    return GetPixelScaleForSize(s->magnifications, nullptr, size, reference);
  };
  // A still for quick saving goes to the quick-save folder, the recent-file list and
  // the status bar's notice; the external program gets its path as one argument.
  const auto notice = [s](const std::string& path) {
    if (CMFCStatusBarMoreClick* bar = s->main_frame->StatusBar())
      bar->showMessage(QStringLiteral("%1: %2").arg(xlate_qstring("ids_quicksave"), QString::fromStdString(path)));
  };
  services.quick_save = [s, edition, notice](Dib& picture, ImageInfo& info,
                                             std::vector<uint8_t>& block) -> std::optional<std::string> {
    const StillQuickSave q = ProgramStillQuickSave(edition, *s->profile, *s->metadata,
                                                   s->branding.product.toStdString(), s->auto_save.get(),
                                                   s->recent_files.get(), s->main_frame.get(), notice);
    return QuickSaveStill(picture, info, block, q);
  };
  services.saved_notice = notice;
  // The capture naming is made with the file commands, after these handlers.
  // The path and limits of a new recording, with the rename dialog when allowed.
  services.record_path = [s](bool allow_rename) -> std::optional<RecordFilePath> {
    if (!s->capture_profile) return std::nullopt;
    const auto ask = [s](const std::string& offered) -> std::optional<std::string> {
      CRecordRenameDlg dialog(QString::fromStdString(offered), s->main_frame.get());
      if (dialog.exec() != QDialog::Accepted) return std::nullopt;
      return dialog.name.toStdString();
    };
    return BuildRecordFilePath(*s->capture_profile, allow_rename, ask);
  };
  services.record_folder = [s] { return s->capture_profile ? s->capture_profile->GetRecordFolder() : std::string(); };
  services.image_folder = [s](const std::string& folder) {
    if (!s->capture_profile || !s->auto_save) return folder;
    return s->capture_profile->AppendDateSubfolder(folder, s->auto_save->settings().sub_folder);
  };
  services.open_folder = [](const std::string& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
  };
  services.quick_record = [s] { return s->settings.quick_record; };
  services.record_rename = [s] { return s->settings.record_rename; };
  services.set_record_rename = [s](bool on) {
    s->settings.record_rename = on;
    s->profile->WriteProfileInt("Record", "ShowRenameDlg", on ? 1 : 0);
  };
  services.ask_record_name = [record_path = services.record_path](LiveFrameOps::RecordName& answer) {
    const std::optional<RecordFilePath> path = record_path(true);
    if (!path) return false;
    answer.path = path->path;
    answer.limit1 = uint32_t(path->time_limit);
    answer.limit2 = uint32_t(path->frame_limit);
    return true;
  };
  services.restart_sequence_numbering = [s] {
    if (s->capture_profile) s->capture_profile->RestartSequenceNumbering();
  };
  services.save_workers = [s] { return s->save_workers.get(); };
  services.auto_save_namer = [s] { return s->auto_save.get(); };
  services.capture_profile = [s] { return s->capture_profile.get(); };
  services.system_error = [](int error) { ShowSystemErrorBox(uint32_t(error)); };
  if (s->ostrel) UseOstrelUart(*s->ostrel, services);
  services.next_sequence_number = [s] { return s->capture_profile ? s->capture_profile->NextSequenceNumber() : 0u; };
  services.astro_capture_defaults = [s]() -> std::optional<AstroCaptureSettings> {
    if (!s->capture_profile) return std::nullopt;
    return s->capture_profile->GetAstroCaptureDefaults();
  };
  // The standard edition's series are set up in the time-lapse wizard over the
  // capture naming; its folder errors show the program's system-error box.
  services.run_time_lapse_wizard = [s](int format, TimeLapseSettings& settings) {
    if (!s->capture_profile) return false;
    return RunTimeLapseWizard(s->main_frame.get(), *s->capture_profile, format, settings,
                              ShowErrnoErrorBox);
  };
  services.raw_layout = [s] { return s->raw_save_options; };
  services.open_external = [s](const std::string& path) { OpenInExternalProgram(s->settings.external_app, path); };
  services.fits_store = s->metadata.get();
  // RAW captures: FITS in the astronomy edition, else DNG through Rastio or the own
  // raw file with the application's raw layout.
  services.ask_capture_fits = [s](int bits) { return AskCaptureFitsPath(*s->profile, bits, s->main_frame.get()); };
  services.ask_raw_capture = [s] { return AskRawCapturePath(*s->profile, s->raw_save_options, s->main_frame.get()); };
  services.save_dng = [s](const std::string& path, std::span<const uint8_t> frame, ImageInfo& info) {
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(frame.data());
    return SaveImageFile(path, header, &info, true, *s->metadata, *s->profile) != 0;
  };
  new FrameOpenHandlers(s->main_frame.get(), std::move(services));
}

// Open Image, Paste as New File, Batch Save, the processing of selected images and the application's small commands.
// Their dialogs (batch save, stitching and HDR, mosaic, focus stacking, magnification,
// nosepieces) join through the services as their parts arrive.
// 2126: a background save failed; the event owns the path.
constexpr QEvent::Type kSaveFailedEvent = QEvent::Type(2126);
class SaveFailedEvent : public QEvent {
 public:
  explicit SaveFailedEvent(std::string path) : QEvent(kSaveFailedEvent), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// 2139: the time-lapse video was closed after its last frame.
constexpr QEvent::Type kTimeLapseAviClosedEvent = QEvent::Type(2139);

class SaveFailedFilter : public QObject {
 public:
  explicit SaveFailedFilter(CMainFrame* frame) : QObject(frame), frame_(frame) { frame->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != frame_) return false;
    if (event->type() == kTimeLapseAviClosedEvent) {
      if (FrameLiveCommands* commands = FrameLiveCommands::Of(frame_)) {
        if (LiveFrameOps* live = commands->CurrentCameraView()) live->OnTimeLapseAviClosed();
      }
      return true;
    }
    if (event->type() != kSaveFailedEvent) return false;
    QString text = xlate_qstring("ids_savefilefail2");
    text.replace(QStringLiteral("%s"), QString::fromStdString(static_cast<SaveFailedEvent*>(event)->path()));
    ShowMessageBox(frame_, text, MessageIcon::Warning);
    return true;
  }

 private:
  CMainFrame* frame_;
};

// The capture naming and the save workers; their threads write through the program's
// writers and report failures to the main frame only by posting.
void AttachCaptureSaving(AppState* s, Edition edition, const std::string& documents) {
  s->capture_profile = std::make_unique<CaptureProfile>(*s->profile, s->settings, *s->auto_save, edition, documents,
                                                        s->branding.product.toStdString());
  CaptureWriters writers;
  writers.edition = edition;
  writers.fits_stretch = s->profile->GetProfileInt("Settings", "FitsStretch", 1);
  writers.fits.store = s->metadata.get();
  writers.raw_layout = s->raw_save_options;
  // The save threads read no live profile: the one value the image writer asks for is
  // copied here.
  auto values = std::make_shared<MemoryProfileStore>();
  values->WriteProfileInt("Settings", "CaptureMono", s->profile->GetProfileInt("Settings", "CaptureMono", 1));
  writers.dng = [s, values](const std::string& path, std::span<const uint8_t> frame, ImageInfo& info) {
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(frame.data());
    return SaveImageFile(path, header, &info, false, *s->metadata, *values) != 0;
  };
  writers.save_image = [s, values](const std::string& path, const Dib& picture, ImageInfo& info) {
    return SaveImageFile(path, &picture.header(), &info, false, *s->metadata, *values) != 0;
  };
  SaveWorkerHooks hooks;
  hooks.write = [writers](SaveJob& job) { return SaveQueuedCapture(job, writers); };
  CMainFrame* frame = s->main_frame.get();
  new SaveFailedFilter(frame);
  hooks.failed = [frame](const std::string& path) {
    QCoreApplication::postEvent(frame, new SaveFailedEvent(path));
  };
  hooks.avi_closed = [frame] { QCoreApplication::postEvent(frame, new QEvent(kTimeLapseAviClosedEvent)); };
  const bool log_timestamps = s->profile->GetProfileInt("Timestamp", "Txt", 0) != 0;
  hooks.log_timestamps = [log_timestamps] { return log_timestamps; };
  s->save_workers = std::make_unique<SaveWorkers>(std::move(hooks), nullptr);
  // Shut-down stops the workers before anything they write through goes.
  s->shutdown.stop_save_workers = [workers = s->save_workers.get()] { workers->Stop(); };
}

// The open images as the picking lists of focus stacking, stitching and HDR show them.
std::vector<ImageListEntry> PickingEntries(const std::vector<OpenImageEntry>& candidates) {
  std::vector<ImageListEntry> entries;
  for (const OpenImageEntry& c : candidates)
    entries.push_back({0, ImageListName(QString::fromStdString(c.title)), c.picture, c.resolution});
  return entries;
}

void AttachFileCommands(AppState* s, Edition edition) {
  CMainFrame* frame = s->main_frame.get();
  const std::string documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
  s->auto_save = std::make_unique<AutoSaveNamer>(ReadAutoSaveSettings(
      *s->profile, edition, AutoSaveBaseFolder(*s->profile, edition, documents, s->branding.product.toStdString())));
  AttachCaptureSaving(s, edition, documents);
  new OpenImageCommands(frame, OpenImageDialogChooser(edition, *s->profile));
  new BatchSaveCommand(frame, edition, s->image_views.get(), s->auto_save.get(), ProgramBatchSaveDialog(s));
  ProcessServices process;
  process.stitch = PixworkStitch;
  process.hdr = PixworkHdr;
  process.edf_sheet = [s, frame](QWidget* owner, const std::vector<OpenImageEntry>& candidates, bool captured,
                                 double resolution) {
    RunEdfSheet(owner, *s->profile, PickingEntries(candidates), captured, resolution, frame);
  };
  process.hdr_dialog = [](QWidget* owner, const std::vector<OpenImageEntry>& candidates) {
    return RunHdrDialog(owner, PickingEntries(candidates));
  };
  process.stitch_sheet = [s](QWidget* owner, const std::vector<OpenImageEntry>& candidates) {
    return RunStitchSheet(owner, *s->profile, PickingEntries(candidates));
  };
  // "M&osaic...": each composed page opens in its own image window before the next one
  // is drawn.
  process.mosaic_sheet = [s, frame](QWidget* owner, const std::vector<std::pair<QString, const Dib*>>& entries) {
    MosaicServices mosaic;
    mosaic.memory_budget = s->image_memory_budget;
    mosaic.deliver = [frame](Dib page) {
      PictureEvent picture(std::move(page));
      QCoreApplication::sendEvent(frame, &picture);
    };
    RunMosaicSheet(owner, entries, std::move(mosaic));
  };
  process.live = [frame] {
    LiveProcessingState state;
    FrameLiveCommands* live = FrameLiveCommands::Of(frame);
    LiveFrameOps* camera = live != nullptr ? live->CurrentCameraView() : nullptr;
    const QWidget* active = frame->TabGroups() ? frame->TabGroups()->ActiveChild() : nullptr;
    state.live_camera_active = camera != nullptr && active != nullptr && camera->Window() == active;
    state.can_capture = state.live_camera_active && camera->Snapshot().can_capture;
    const CEdfView* edf = CurrentLiveEdfView();
    state.live_edf_running = edf != nullptr && edf->IsLive();
    const CStitchView* stitch = CurrentLiveStitchView();
    state.live_stitch_running = stitch != nullptr && stitch->IsStitching();
    return state;
  };
  process.stop_live_edf = [] {
    if (CEdfView* view = TakeCurrentLiveEdfView()) view->StopEdf(true);
  };
  process.stop_live_stitch = [] {
    if (CStitchView* view = TakeCurrentLiveStitchView()) view->StopStitch(true);
  };
  new ProcessCommands(frame, s->image_views.get(), std::move(process));
  // "M&osaic..." has no toolbar button: it sits in the File menu with Batch Save, the other
  // command over all open pictures, so a user can reach it.
  if (QMenu* file = frame->FileMenu()) {
    const QList<QAction*> items = file->actions();
    const auto separator = std::find_if(items.begin(), items.end(), [](QAction* a) { return a->isSeparator(); });
    file->insertAction(separator != items.end() ? *separator : nullptr, frame->Action(kMosaicCmd));
  }
  // The report commands follow, with the same templates the views count through.
  AttachFileReportCommands(frame, [] { return ReportTemplates(TheViewServices()); });
  AppCommandServices services;
  services.program_path = QCoreApplication::applicationFilePath();
  services.profile = s->profile;
  // The camera pane exists by the time a nosepiece dialog opens.
  services.update_nose_calibrate_button = [s](QWidget*) {
    QDockWidget* dock = s->main_frame ? s->main_frame->Pane(kCameraPane) : nullptr;
    if (auto* pane = dock != nullptr ? qobject_cast<camera::CCameraPane*>(dock->widget()) : nullptr)
      pane->UpdateNoseCalibrateButton();
  };
  services.make_nosepiece_dialog = [s, frame](QWidget* owner) -> QWidget* {
    if (!s->measure.nosepiece.table) return nullptr;  // the astronomy edition has no nosepiece
    auto* dialog = new CNoseDlg(
        s->measure, ListEnabledNoseVendors(s->branding.nose_vendors, QString::fromUtf8(xlate_current())),
        [s](const QString& name) { return MagnificationNameExists(s->magnifications, name.toStdU16String()); }, owner);
    // Calibration is measured on the live window the camera pane follows.
    const auto live_window = [frame]() -> QWidget* {
      FrameLiveCommands* live = FrameLiveCommands::Of(frame);
      LiveFrameOps* view = live != nullptr ? live->CurrentCameraView() : nullptr;
      return view != nullptr ? view->Window() : nullptr;
    };
    dialog->live_view_active = [live_window] { return live_window() != nullptr; };
    dialog->open_calibrate = [s, frame, live_window, guard = QPointer<CNoseDlg>(dialog)](int index, NosepieceTable& table) {
      QWidget* window = live_window();
      if (window == nullptr || !s->measure.open_calibrate_dialog) return;
      frame->TabGroups()->Activate(window);
      s->measure.open_calibrate_dialog(index, table);
      auto* view = window->findChild<CScopeView*>();
      CCalibrateDlg* calibration = view != nullptr ? view->CalibrationDialog() : nullptr;
      if (calibration == nullptr || !calibration->objectiveCalibrated) return;
      // The table is the window's copy: once the window is gone the result has nowhere to go.
      calibration->objectiveCalibrated = [guard, index, write = std::move(calibration->objectiveCalibrated)](
                                             double resolution, const QString& unit) {
        if (!guard) return;
        write(resolution, unit);
        guard->ObjectiveCalibrated(index);
      };
    };
    return dialog;
  };
  services.magnification_dialog = [s](QWidget* owner, MagnificationTable& copy) {
    CMagDlg dialog(copy, &s->measure.units, int(s->measure.defaults.Decimal), owner);
    if (dialog.exec() != QDialog::Accepted) return false;
    copy = dialog.Table();
    return true;
  };
  new AppCommands(frame, &s->magnifications, s->user_files, &s->branding.documents, std::move(services));
}

}  // namespace

const char* const kProcessTexts[29] = {
    "ids_mul",      "ids_framerate", "ids_frame",     "ids_gray",       "ids_whitebalance",
    "ids_blackbalance", "ids_exposure", "ids_focus",  "ids_roi",        "ids_toolbargray",
    "ids_smin",     "ids_smax",      "ids_mean",      "ids_sum",        "ids_savg",
    "ids_sstd",     "ids_farea",     "ids_affocused", "ids_affocusing", "ids_afdefocus",
    "ids_up",       "ids_down",      "ids_tooclose",  "ids_toofar",     "ids_selection",
    "ids_bpp",      "ids_zoom",      "ids_ucelsius",  "ids_ufahrenheit"};

const char kInstalledBrandingKeysPath[] = KX_INSTALLED_BRANDING_KEYS;

BrandingKeys ProgramBrandingKeys(const std::string& installed_path) {
  std::string why;
  if (std::optional<BrandingKeys> keys = ReadInstalledBrandingKeys(installed_path, &why)) return *keys;
  struct stat st {};
  if (::lstat(installed_path.c_str(), &st) == 0)
    std::fprintf(stderr, "kestrix: the installed branding keys are not used: %s\n", why.c_str());
  return ParseBrandingKeys(kBuildBrandingKeys).value_or(BrandingKeys{});
}

void ApplyProgramIdentity(const Branding& branding) {
  QGuiApplication::setApplicationDisplayName(branding.product);
  QGuiApplication::setWindowIcon(ThemedIcon(kProgramIcon));
}

namespace {

// Outside the astronomy edition: the measurement settings, their events to the frame,
// the nosepiece table, and their saving at exit.
void StartMeasurementModule(AppState* s, ProfileStore& profile) {
  MeasurementState& m = s->measure;
  m.astronomy = s->branding.astro_edition;
  m.decimal_separator = s->decimal_separator;
  FillBuiltInUnitTexts(m.units);
  if (m.astronomy) return;
  CacheScreenDpi();
  InitMeasurementModule(m, profile, s->user_files, QApplication::font("QMenu"), ScreenDpiX, ScreenDpiY);
  const bool auto_pane = profile.GetProfileInt("Settings", "AutoMeasurePane", 0) != 0;
  m.event_hook = [s, auto_pane](int event, QWidget* view, const void*) {
    // Measurements drawn on the live view reach it as those on a picture reach theirs.
    QWidget* live_view = nullptr;
    if (s->main_frame)
      if (auto* live = qobject_cast<CScopeFrame*>(s->main_frame->LiveFrame().frame)) live_view = live->View();
    OnMeasurementNotify({s->main_frame.get(), s->image_views.get(), live_view, auto_pane}, event, view);
  };
  m.post_calibration_changed = [s](int wparam, int lparam) {
    if (s->main_frame) QCoreApplication::postEvent(s->main_frame.get(), new FrameMessage(kCalibrationChanged, wparam, lparam));
  };
  LoadNosepieceFile(m, profile);
  s->shutdown.save_measurement_settings = [s] {
    SaveUnitsFile(s->measure);
    SaveMeasurementDrawDefaults(s->measure);
    // Nothing is shown at exit: what could not be saved goes to the log.
    if (const QString text = UnwrittenSettingsFilesText(s->measure.file_report); !text.isEmpty())
      qWarning("%s", qUtf8Printable(text));
  };
  s->shutdown.save_current_objective = [s](ProfileStore& p) { SaveCurrentObjective(s->measure, p); };
}

// The measurement, layer and property panes beside the undo pane, with their View
// menu toggles; exports write their reports and workbooks in the instance's folder.
void DockMeasurementPanes(AppState* s, bool first_run) {
  CMainFrame* frame = s->main_frame.get();
  auto exports = std::make_unique<QtSegmentExportHost>(s->temp_folder ? s->temp_folder->Path() : QString());
  s->measure_panes = CreateMeasurementPanes(s->measure_views->services, *frame, frame->Pane(kHistoryPane), first_run,
                                            std::move(exports));
  MeasurementPaneDocks& docks = *s->measure_panes;
  // The sheet's Settings button and its Select... entry open the measurement options.
  docks.measurement->List().showMeasurementOptions = [s, frame](int page) {
    ShowMeasurementOptions(s->measure, page, frame);
  };
  docks.measurement->UpdateCommands();
  frame->AddPane(kSheetPaneId, docks.sheet, kSheetPaneToggle);
  frame->AddPane(kLayerPaneId, docks.layers, kLayerPaneToggle);
  frame->AddPane(kPropertyPaneId, docks.property, kPropertyPaneToggle);
  docks.FollowThemeColours();
  for (const auto& [id, pane] : {std::pair<int, QDockWidget*>{kSheetPaneId, docks.sheet},
                                 {kLayerPaneId, docks.layers}, {kPropertyPaneId, docks.property}})
    pane->setWindowIcon(ThemedIcon(id));
  // The measurement pane's toolbar buttons are named by their command ids.
  for (QAction* action : docks.measurement->Toolbar().actions()) {
    bool ok = false;
    const int id = action->objectName().toInt(&ok);
    if (ok) action->setIcon(ThemedIcon(id));
  }
  // A first run still shows the camera pane in front.
  if (QDockWidget* camera = first_run ? frame->Pane(kCameraPane) : nullptr) camera->raise();
}

// The settings files start-up refused, in one warning once the main window shows.
void WarnOfRefusedSettingsFiles(AppState* s) {
  const QString text = RefusedSettingsFilesText(s->measure.file_report);
  if (text.isEmpty() || !s->main_frame) return;
  QTimer::singleShot(0, s->main_frame.get(),
                     [frame = s->main_frame.get(), text] { ShowMessageBox(frame, text, MessageIcon::Warning); });
}

StartupResult RunStartupSteps(const AppEnvironment& env, AppState* s) {
  const ProfileStore& system = *env.system;
  s->machine = ReadMachineSwitches(system);
  // A branding file that cannot be read is reported under the default product's name.
  Branding unbranded;
  ApplyBrandingDefaults(&unbranded);
  ApplyProgramIdentity(unbranded);

  // Branding, then the defaults and the language that follow from it.
  const QString branding_path = GetModuleDataFilePath(env.program_dir, kBrandingFileName);
  if (const BrandingError e = ReadBrandingFile(branding_path, env.branding_keys, &s->branding);
      e != BrandingError::kNone)
    return Fatal(BrandingErrorText(e));
  Branding& b = s->branding;
  ApplyBrandingDefaults(&b);
  ApplyProgramIdentity(b);
  s->profile = env.open_profile(b.company, b.product);
  s->image_settings = ImageSettings(s->profile);
  ProfileStore& profile = *s->profile;
  const std::string language = profile.GetProfileString("Settings", "LanguageName", "auto");
  xlate_init(GetModuleDataFilePath(env.program_dir, QStringLiteral("xlate")).toLocal8Bit().constData(),
             language.c_str());
  s->texts.clear();
  for (const char* key : kProcessTexts) s->texts.push_back(xlate_qstring(key));

  const Edition edition = b.astro_edition ? Edition::kAstronomy : Edition::kStandard;
  if (SingleInstanceApplies(env, *s) && !(s->instance_lock = TryTakeInstanceLock(env.runtime_dir))) {
    HandOverFiles(InstanceServerName(env.runtime_dir), CommandLineFiles(env.arguments, edition));
    return {false, 0, {}};
  }
  if (b.astro_edition) {
    ApplyAstroEditionRules(&b);
    SetUIStyle(4, profile);
  }
  if (!env.temp_root.isEmpty())
    s->temp_folder = std::make_unique<InstanceTempFolder>(env.temp_root, env.runtime_dir, b.product);
  s->decimal_separator = DecimalSeparatorOf(env.locale);
  s->image_memory_budget = ImageMemoryBudget(env.physical_memory_mib);

  if (!s->input_filter) {
    s->input_filter = std::make_unique<AppInputFilter>();
    QCoreApplication::instance()->installEventFilter(s->input_filter.get());
  }
  if (profile.GetProfileInt("Settings", "SplashWnd", 1) != 0 && !CSplashWnd::Current())
    CSplashWnd::Create(LoadSplashPicture(GetModuleDataFilePath(env.program_dir, kSplashFileName)));

  const std::string company = b.company.toStdString(), product = b.product.toStdString();
  marker_init(company.c_str(), product.c_str());

  QString message;
  const QStringList library_dirs = ProgramLibraryDirs(env.program_dir);
  s->ostrel = BindOstrel(b.ostrel_file, &message, library_dirs);
  if (!s->ostrel) return Fatal(message);
  s->varnix = BindVarnix(b.varnix_file, &message, library_dirs);
  if (!s->varnix) return Fatal(message);
  if (env.init_outside_libraries) env.init_outside_libraries();

  s->settings = ReadStartupSettings(profile, edition, 0, [](std::span<const uint8_t> block) {
    return ParseRawLayout(block.data(), block.size());
  });
  s->file_formats = BuildFileFormatTable(profile, edition);
  s->raw_save_options = LoadRawSaveOptions(profile);
  s->recent_files = std::make_unique<RecentFileListEx>(profile);
  s->recent_files->ReadList();
  s->recent_files->SetLimit(s->settings.max_recent_files);
  s->image_views = std::make_unique<OpenImageViews>(s->recent_files.get());
  OpenImageViews::SetCurrent(s->image_views.get());
  s->shutdown.set_recent_file_limit = [list = s->recent_files.get()](int limit) { list->SetLimit(limit); };
  // The image library's save-option defaults live under the same company and product.
  iopt_init(company.c_str(), product.c_str());
  s->iopt_started = true;
  s->restore_layout = CheckSavedLayout(profile, xlate_current());
  s->ui_style = SetUIStyle(profile.GetProfileInt("Settings", "UIStyle", b.ui_style), profile);

  MainFrameOptions frame_options;
  frame_options.edition = edition;
  frame_options.help_document = FindHelpDocument(env.program_dir, QString::fromLatin1(xlate_current()));
  // A saved layout that no longer fits is dropped, placement included.
  if (!s->restore_layout) {
    for (const char* value : {kWorkspaceState, kWorkspaceGeometry}) profile.WriteProfileBinary(kWorkspace, value, {});
  }
  const QByteArray saved_state = StoredBytes(profile, kWorkspaceState);
  const QByteArray saved_geometry = StoredBytes(profile, kWorkspaceGeometry);
  frame_options.first_run = saved_state.isEmpty();
  s->user_files = {env.data_home.isEmpty() ? UserDataHome() : env.data_home, b.company, b.product};
  if (env.seed_report_templates && !b.astro_edition) env.seed_report_templates(s->user_files);
  s->image_settings.SetDataFolder(KernelFileFolder(s->user_files, env.program_dir));
  LoadCalibrationFiles(edition, s->user_files, s->magnifications, s->targets);
  StartMeasurementModule(s, profile);
  s->toolbar_sources = std::make_unique<AppToolbarSources>(s->magnifications, s->targets, s->measure);
  frame_options.profile = &profile;
  frame_options.toolbar_sources = s->toolbar_sources.get();
  s->main_frame = std::make_unique<CMainFrame>(b, QString::fromLatin1(xlate_current()), frame_options);
  s->main_frame->SetChildFrameFactory(env.child_frames);
  {
    // The unit and magnification panes fit the widest text their tables can show, in
    // the status bar's font; the tables are read at each layout, so edits count.
    StatusMetrics metrics;
    const auto width = [frame = s->main_frame.get()](const QString& text) {
      return frame->StatusBar()->fontMetrics().horizontalAdvance(text);
    };
    metrics.scale_pane_width = [s, width] {
      return WidestText(ScalePaneSamples(s->measure.units.table, xlate_qstring("ids_pixel")), width);
    };
    metrics.magnification_width = [s, width] {
      return WidestText(MagnificationPaneSamples(s->magnifications, xlate_qstring("ids_pixel")), width);
    };
    s->main_frame->SetStatusMetrics(metrics);
  }
  s->main_frame->SetRecentFiles(s->recent_files.get());
  StartImageViews(s, s->main_frame.get());
  // A FITS file waiting for its decompression helper leaves the windows answering.
  InstallFitsHelperProgress();
  AddPictureMenus(s->main_frame.get(), edition);
  if (!s->measure.astronomy) {
    s->measure_views = std::make_unique<MeasurementViews>(s->measure);
    InstallMeasurementViewHooks(TheViewServices(), *s->measure_views);
    // The measure-object button lists the user types for the active image view.
    s->toolbar_sources->SetCustomMeasurementMenu([s](QMenu& menu) {
      QWidget* child = s->main_frame->TabGroups()->ActiveChild();
      FillCustomMeasurementMenu(menu, *s->measure_views, child != nullptr ? child->findChild<CScopeView*>() : nullptr);
    });
    AddLayerMenu(s->main_frame.get(), edition);
    DockMeasurementPanes(s, frame_options.first_run);
  }
  QObject::connect(s->main_frame.get(), &CMainFrame::RecentFileChosen, s->main_frame.get(),
                   [frame = s->main_frame.get(), list = s->recent_files.get()](int index) {
                     // A recent file that no longer opens leaves the list (the opener told why).
                     if (!OpenDocumentFile(frame, QString::fromStdString(list->entry(index)))) list->Remove(index);
                   });
  AppInputFilter* input = s->input_filter.get();
  // The measurement tools' drawing window takes the input lock while it draws.
  s->measure.set_input_lock = [input](QWidget* window) { input->SetInputLock(window); };
  s->main_frame->SetMaintenanceConditions([input] { return input->SpaceBarHeld(); },
                                          LiveOstrelCameraShown(s->main_frame.get()));
  input->SetDocumentTabs(s->main_frame->TabGroups());
  input->SetLockExemption([frame = QPointer<CMainFrame>(s->main_frame.get())]() -> QWidget* {
    return frame && frame->Toolbar() ? frame->Toolbar()->Combo(kCmdZoomCombo) : nullptr;
  });
  AttachOpenHandlers(s, edition, env.thumbnail_dragging);
  AttachFileCommands(s, edition);
  s->main_frame->resize(kDefaultWidth, kDefaultHeight);
  if (!saved_state.isEmpty()) s->main_frame->restoreState(saved_state);
  // A first start (no saved placement) fills the screen; the default size is what
  // leaving the maximised state returns to.
  if (saved_geometry.isEmpty() || !s->main_frame->restoreGeometry(saved_geometry)) {
    s->main_frame->showMaximized();
  } else {
    s->main_frame->show();
  }
  WarnOfRefusedSettingsFiles(s);
  if (CSplashWnd* splash = CSplashWnd::Current()) splash->StartCloseTimer();

  s->engine_sink = std::make_unique<EngineEventSink>(s->main_frame.get());
  // The hidden demosaic mode demosaics through pixwork, in the mode the live camera's
  // option 18 picks.
  SetDemosaicRoute({.demosaic = pixwork_demosaic, .live_option18 = LiveCameraOption18});
  CaptureEngineRecord engine;
  FillCaptureEngineRecord({&b, s->settings.rgb_gain, s->ostrel->library.path, s->varnix->library.path,
                           s->engine_sink.get(), MatchesHiddenModeCode(*env.system, "OpencvDemosaic")},
                          &engine);
  vgrab_init(&engine.record);
  vgrab_qt_register();  // the engine's dialogs; without them it answers "no dialog"
  ApplyRtpOverRtsp(*s->varnix, b.rtp_over_rtsp);
  s->devices = EnumerateDevices(*s);
  AttachFrameCommands(s, env.program_dir);
  // The camera panel fills its device list, the camera pane shows when asked, then the
  // menu bar and the toolbar.
  CMainFrame* frame = s->main_frame.get();
  QCoreApplication::postEvent(frame, new FrameMessage(kDeviceListChanged, 0, 1));
  if (profile.GetProfileInt("Settings", "StartupCameraPane", 0) != 0)
    QCoreApplication::postEvent(frame, new FrameMessage(kShowPane, kCameraPane));
  QCoreApplication::postEvent(frame, new FrameMessage(kShowPane, kShowBars));
  if (s->instance_lock) {
    CMainFrame* frame = s->main_frame.get();
    s->instance_server = std::make_unique<InstanceServer>(
        [frame](const QString& path) { frame->RequestCopyDataOpen(path); },
        [frame] { frame->BringForward(); });
    // Without the server a later start still ends; it only cannot hand its files over.
    s->instance_server->Listen(InstanceServerName(env.runtime_dir));
  }
  if (CSplashWnd* splash = CSplashWnd::Current();
      splash && SplashShownLongEnough(splash->CreatedAtMs(), win::SteadyMs()))
    splash->close();
  OpenCommandLineFiles(s->main_frame.get(), env.arguments, edition);
  if (edition == Edition::kStandard && profile.GetProfileInt("Db", "AutoConnect", 0) != 0)
    QCoreApplication::postEvent(frame, new FrameMessage(kConnectDatabase, 0));
  return {true, 0, {}};
}

}  // namespace

StartupResult RunStartup(const AppEnvironment& env, AppState* s) {
  StartupResult result = RunStartupSteps(env, s);
  // The message of a start that ends is not to be hidden behind the splash.
  if (!result.proceed) delete CSplashWnd::Current();
  return result;
}

AppState::~AppState() {
  if (OpenImageViews::Current() == image_views.get()) OpenImageViews::SetCurrent(nullptr);
}

void RunShutdown(AppState* s) {
  const ShutdownHooks& hooks = s->shutdown;
  if (hooks.stop_save_workers) hooks.stop_save_workers();
  if (hooks.stop_browser_loader && !hooks.stop_browser_loader(kBrowserLoaderWaitMs))
    qWarning("The thumbnail loader did not end within %d ms; exiting without it.", kBrowserLoaderWaitMs);
  if (s->iopt_started) iopt_fini();
  if (s->profile) WriteBackSettings(*s->profile, s->settings, s->file_formats);
  if (hooks.save_measurement_settings) hooks.save_measurement_settings();
  if (s->profile && hooks.save_current_objective) hooks.save_current_objective(*s->profile);
  if (s->profile && s->main_frame) {
    s->profile->WriteProfileBinary(kWorkspace, kWorkspaceState, Bytes(s->main_frame->saveState()));
    s->profile->WriteProfileBinary(kWorkspace, kWorkspaceGeometry, Bytes(s->main_frame->saveGeometry()));
    SaveBarLayout(*s->profile, s->loaded_bars, FrameBarLayout(s->main_frame.get()));
  }
  s->instance_server.reset();
  marker_fini();
  SaveCalibrationFiles(s->branding.astro_edition ? Edition::kAstronomy : Edition::kStandard, s->user_files,
                       s->magnifications);
  if (s->recent_files) s->recent_files->WriteList();
  if (s->profile) ClearRecentFilesWhenAsked(*s->profile, hooks);
  if (hooks.release_outside_libraries) hooks.release_outside_libraries();
  if (hooks.destroy_profile_window) hooks.destroy_profile_window();
  // The panes go with the frame: nothing may tell them of the views' ends.
  if (s->measure_panes) s->measure_panes->Disconnect();
  s->main_frame.reset();
  s->measure_panes.reset();
  StopImageViews(s);
  // The capture engines of the windows just closed posted through the sink until then.
  if (s->engine_sink) {
    vgrab_fini();
    s->engine_sink.reset();
  }
  s->measure.set_input_lock = nullptr;
  s->measure_views.reset();
  if (OpenImageViews::Current() == s->image_views.get()) OpenImageViews::SetCurrent(nullptr);
  s->instance_lock.reset();
  delete CSplashWnd::Current();
  s->input_filter.reset();
  s->temp_folder.reset();
}

CApp::CApp(int& argc, char** argv) : QApplication(argc, argv) {}

StartupResult CApp::InitInstance(const AppEnvironment& env) { return RunStartup(env, &state_); }

}  // namespace kestrix
