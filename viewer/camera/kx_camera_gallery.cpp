// kx_camera_gallery: writes a PNG of the camera pane (in its dock, the dialogs of the
// later groups as stand-ins showing their class names), of the address and network
// dialogs, of the exposure and gain entry dialogs and of the preset and region
// dialogs, in the default and the dark style, for review.
//   kx_camera_gallery <output folder> <language folder>
// Exits 1 when a picture can't be written or read back.
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QStyleFactory>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

#include "address_dialog.h"
#include "ae_option_dialog.h"
#include "batch_record_page.h"
#include "wb_option_dialog.h"
#include "camera_calls.h"
#include "camera_cool_dialog.h"
#include "camera_preview_dialog.h"
#include "camera_preset_dialog.h"
#include "camera_roi_dialog.h"
#include "roi_manager_dialog.h"
#include "camera_panes.h"
#include "camera_trigger_dialog.h"
#include "camera_correction_dialogs.h"
#include "camera_exposure_dialog.h"
#include "camera_exposure_family_dialog.h"
#include "camera_exposure_uvc_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_wb_dialogs.h"
#include "camera_hsb_dialog.h"
#include "camera_hsb_device_dialogs.h"
#include "camera_abb_dialogs.h"
#include "camera_ls_dialogs.h"
#include "camera_wb_uvc_dialog.h"
#include "camera_wb_family_dialogs.h"
#include "camera_net_gain_wb_dialogs.h"
#include "camera_flip_rotate_dialogs.h"
#include "camera_pseudo_dialog.h"
#include "camera_format_dialog.h"
#include "camera_mode_dialogs.h"
#include "camera_framerate_dialogs.h"
#include "camera_sensor_corrections_dialogs.h"
#include "camera_histogram_dialog.h"
#include "camera_misc_device_dialogs.h"
#include "camera_misc_dialogs.h"
#include "camera_shutter_dialog.h"
#include "camera_image_slider_dialogs.h"
#include "camera_pixel_format_dialogs.h"
#include "camera_bin_dialogs.h"
#include "camera_bps_light_codec_dialogs.h"
#include "camera_motor_dialog.h"
#include "camera_fw_dialog.h"
#include "camera_nose_dialog.h"
#include "fw_slot_dialog.h"
#include "camera_af_dialog.h"
#include "camera_afdm_dialog.h"
#include "camera_lens_dialog.h"
#include "camera_livestack_dialog.h"
#include "focus_entry_dialogs.h"
#include "dialog_template.h"
#include "exposure_entry_dialogs.h"
#include "profile_store.h"
#include "viewer_globals.h"
#include "visual_style.h"
#include "xlate.h"

namespace kestrix::camera {
namespace {

// One picture of the gallery. It holds a factory, not a widget, because main makes each widget
// anew for each style, after that style has been selected.
struct Shot {
  // Becomes the first part of the file name, so it has to be unique in the table; a repeated name
  // would overwrite the earlier picture.
  const char* name;
  // The caller owns the result. Factories may answer a unique_ptr to a derived dialog, which
  // converts to this type.
  std::function<std::unique_ptr<QWidget>()> make;
};

// The pane of a colour Ostrel camera (variant 0) in its dock beside an empty view.
std::unique_ptr<QWidget> PaneInDock() {
  // The setup takes the addresses of these two, and the window outlives this call, so they are
  // static. Both style passes share them.
  static MemoryProfileStore profile;
  static DialogRegistry registry;
  if (!registry.Has("CCameraPreviewDlg")) testing::RegisterStandIns(registry);
  CameraPaneSetup setup;
  setup.profile = &profile;
  setup.registry = &registry;
  auto window = std::make_unique<QMainWindow>();
  auto* dock = new QDockWidget(QStringLiteral("Camera"), window.get());
  // The raw pointers are owned through Qt's parent chain: the window deletes the dock, and the
  // dock its pane, so handing back the window is enough.
  auto* pane = new CCameraPane(setup, dock);
  DockCameraPane(dock, pane);
  pane->Create();
  pane->RefreshCameraList({QStringLiteral("SIMCMOS"), QStringLiteral("SIMCCD")});
  ModelInfo model{};
  // The callback sets the panel variant in the pane's state directly, so the picture doesn't
  // depend on a connected device.
  pane->AttachCamera({0, nullptr, kOstrelCamera, 0, &model}, [](CameraPaneState& s) { s.panelVariant = 0; });
  window->addDockWidget(Qt::LeftDockWidgetArea, dock);
  window->setCentralWidget(new QLabel(QStringLiteral("live view")));
  // A QMainWindow is not a QDialog and its size isn't empty, so main skips adjustSize and this
  // size is the size of the picture.
  window->resize(640, 720);
  return window;
}

std::unique_ptr<QWidget> PresetManager() {
  // Two entries give the manager's list something to show; the services are left
  // default-constructed, as a picture needs no action behind the buttons.
  DevicePreset day, night;
  day.name = QStringLiteral("Day");
  // Qt reads a single ampersand in the text of buttons, labels with a buddy and menu items as a
  // shortcut mark. A name that contains one shows in the picture whether it is displayed
  // literally.
  night.name = QStringLiteral("Night & stars");
  return std::make_unique<CPresetManDlg>(nullptr, std::vector<DevicePreset>{day, night}, PresetDialogServices{});
}

std::unique_ptr<QWidget> RoiPresetManager() {
  // Static, so that it stays valid if the manager keeps a reference to it beyond this call. The
  // second style pass writes the same values again.
  static ModelInfo model{};
  model.name = "Simulated camera";
  model.res[0] = {1920, 1080};
  const std::vector<RoiPreset> list = {{0, 0, 640, 480, 1, QStringLiteral("Centre")},
                                       {100, 100, 1380, 820, 0, QStringLiteral("Wide")}};
  auto manager = std::make_unique<CRoimanDlg>(0, BinningFactors{}, model, list, PresetDialogServices{});
  // An entry is selected before the picture is taken, so the manager is shown with a selection and
  // not just a plain list.
  manager->Select(1);
  return manager;
}

std::unique_ptr<QWidget> NetworkDialog() {
  // Static for the same reason as the model above: the dialog is built from the record and lives
  // on after the function returns.
  static NetworkRecord record{};
  record[0] = kNetworkManual;
  // The mode is manual and both addresses are filled in, so the dialog is pictured with values in
  // it and not blank.
  PutRecordAddress(record, 1, 0xC0A8010A);
  PutRecordAddress(record, 33, 0xFFFFFF00);
  return std::make_unique<CGigenetDlg>(record);
}

// A camera that answers none of the options: the dialogs show their presets.
class GalleryCamera final : public CameraCalls {
 public:
  // E_NOTIMPL is a failing HRESULT. The buffer and the returned length are left unwritten, so a
  // caller may use them only after checking the result.
  int32_t VenReq(uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*) override { return E_NOTIMPL; }
  int32_t SetName(const char*, const void*, uint32_t) override { return E_NOTIMPL; }
  int32_t PutRealTime(int32_t) override { return E_NOTIMPL; }
};

std::unique_ptr<QWidget> AeOptionDialog() {
  // The dialog gets the camera by name and the profile by address and is returned to main, so both
  // must outlive this call.
  static GalleryCamera camera;
  static MemoryProfileStore profile;
  return std::make_unique<CAeOptionDlg>(camera, true, 500, &profile);
}

// A group dialog on its own, without a camera (its controls disabled).
template <class Dialog>
std::unique_ptr<QWidget> GroupDialog(int templateId) {
  // A static inside a template exists once for each Dialog type, so group dialogs of different
  // types don't share a state, while the two style passes of one type do.
  static CameraPaneState state;
  auto host = std::make_unique<QWidget>();
  auto* dialog = new Dialog(&state);  // the host owns it once it is inside
  // The host is the parent here, which is what passes the dialog's ownership on; deleting the host
  // in main then deletes the dialog.
  dialog->CreateFromTemplate(templateId, host.get());
  // Has to follow CreateFromTemplate, which gives the dialog its size. The host has no layout that
  // would follow its child, so without this the picture wouldn't match the dialog's area.
  host->resize(dialog->size());
  return host;
}

// A trigger group on its own, without a camera, showing the block of `mode`.
std::unique_ptr<QWidget> TriggerGroup(int templateId, bool stillList, bool gain, uint8_t mode) {
  // This function is no template, so all trigger pictures share the one state. They need their own
  // function because the constructor takes two more arguments than those GroupDialog can pass.
  static CameraPaneState state;
  auto host = std::make_unique<QWidget>();
  auto* dialog = new CCameraTriggerDlg(&state, stillList, gain);
  dialog->CreateFromTemplate(templateId, host.get());
  // ShowModeBlock takes no argument, so the mode has to be in the shared trigger state before the
  // call. In the table 0 is used for the video pictures and 1 for the trigger ones.
  TheTriggerState().mode = mode;
  dialog->ShowModeBlock();
  // Put back at once, because the state is shared: otherwise a picture made after a trigger one
  // would start out in mode 1.
  TheTriggerState().mode = 0;
  host->resize(dialog->size());
  return host;
}

}  // namespace
}  // namespace kestrix::camera

// Sets up a fixed look and language, then makes, grabs and saves each entry of the table once per
// style. Exits with 0 when all pictures were written, with 1 when the folder or a picture failed,
// and with 2 on missing arguments.
int main(int argc, char** argv) {
  using namespace kestrix::camera;
  // Comes before any font, style or widget, which need it. It also removes the options Qt itself
  // understands, such as -platform, from argc and argv, so the count below covers just the tool's
  // own arguments.
  QApplication app(argc, argv);
  if (argc < 3) {
    QTextStream(stderr) << "usage: kx_camera_gallery <output folder> <language folder>\n";
    return 2;
  }
  // A named style and font, not those of the desktop, keep the pictures comparable between
  // machines. Fusion is built into Qt; the application takes ownership of the style.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  // Must run before the first dialog is made, since dialogs such as CFwDlg look up their texts in
  // the constructor.
  xlate_init(argv[2], "en");
  // Declared ahead of the table and the loop, so it outlives all the widgets made there.
  ViewerGlobals globals;
  const QDir out(QString::fromLocal8Bit(argv[1]));
  // Creates missing parent folders too and succeeds when the folder is already there, so the tool
  // can be run again over earlier pictures.
  if (!QDir().mkpath(out.path())) return 1;
  // The factories run only in the loop below, so building the table makes no widget. A new dialog
  // needs just one more entry here; both styles and the file names follow from it.
  const std::vector<Shot> shots = {
      {"camera_pane", PaneInDock},
      {"address_dialog", [] { return std::make_unique<CAddressDlg>(); }},
      {"network_dialog", NetworkDialog},
      {"exposure_time_dialog", [] { return std::make_unique<CExposureTimeDlg>(100, 1'000'000, 12'345); }},
      {"exposure_time_sec_dialog", [] { return std::make_unique<CExposureTimeSecDlg>(100, 60'000'000, 2'500'000); }},
      {"exposure_time_ms_dialog", [] { return std::make_unique<CExposureTimeFbsHisDlg>(1, 500, 16); }},
      {"exposure_time_sam_dialog", [] { return std::make_unique<CExposureTimeSamDlg>(5, 2'000'000, 1500); }},
      {"gain_dialog", [] { return std::make_unique<CGainDlg>(100, 5000, 250); }},
      {"ae_option_dialog", AeOptionDialog},
      {"batch_record_page", []() -> std::unique_ptr<QWidget> {
         // Static because the page is built from it and is used after the lambda has returned.
         static MemoryProfileStore profile;
         return std::make_unique<kestrix::CBatchRecordDlg>(profile);
       }},
      {"wb_option_dialog", [] {
         // The dialog gets the address of this value, which therefore has to stay valid until main
         // has taken the picture and deleted the dialog.
         static uint32_t interval = 1000;
         return std::make_unique<CWbOptionDlg>(&interval);
       }},
      {"exposure_group", [] { return GroupDialog<CCameraExposureDlg>(kTemplateCameraExposure); }},
      {"exposure_varnix_group", [] { return GroupDialog<CCameraExposureVarnixDlg>(kTemplateCameraExposureVarnix); }},
      {"exposure_family_group", [] { return GroupDialog<CCameraExposureFbsHisSamDlg>(kTemplateCameraExposureFamily); }},
      {"exposure_uvc_group", [] { return GroupDialog<CCameraExposureUvcDlg>(kTemplateCameraExposureUvc); }},
      {"dark_field_group", [] { return GroupDialog<CCameraDfcDlg>(kTemplateCameraDfc); }},
      {"flat_field_group", [] { return GroupDialog<CCameraFfcDlg>(kTemplateCameraFfc); }},
      {"fixed_pattern_group", [] { return GroupDialog<CCameraFpncDlg>(kTemplateCameraFpnc); }},
      {"cooling_group", [] { return GroupDialog<CCameraCoolDlg>(kTemplateCameraCool); }},
      {"heater_group", [] { return GroupDialog<CCameraHeatDlg>(kTemplateCameraHeat); }},
      {"preview_group", [] { return GroupDialog<CCameraPreviewDlg>(kTemplateCameraPreview); }},
      {"wb_temptint_group", [] { return GroupDialog<CCameraWBTemptintDlg>(kTemplateCameraWb); }},
      {"wb_net_once_group", [] { return GroupDialog<CCameraNetOnceWBDlg>(kTemplateCameraNetOnceWb); }},
      {"wb_net_check_group", [] { return GroupDialog<CCameraNetCheckWBDlg>(kTemplateCameraNetCheckWb); }},
      {"wb_rgb_gain_group", [] { return GroupDialog<CCameraWBRgbgainDlg>(kTemplateCameraWbRgbGain); }},
      {"colour_adjust_group", [] { return GroupDialog<CCameraHSBDlg>(kTemplateCameraHsb); }},
      {"trigger_group_a_video", [] { return TriggerGroup(kTemplateTriggerA, false, true, 0); }},
      {"trigger_group_a_trigger", [] { return TriggerGroup(kTemplateTriggerA, false, true, 1); }},
      {"trigger_group_b_video", [] { return TriggerGroup(kTemplateTriggerB, true, true, 0); }},
      {"trigger_group_b_trigger", [] { return TriggerGroup(kTemplateTriggerB, true, true, 1); }},
      {"trigger_group_c_video", [] { return TriggerGroup(kTemplateTriggerC, false, false, 0); }},
      {"trigger_group_c_trigger", [] { return TriggerGroup(kTemplateTriggerC, false, false, 1); }},
      {"black_balance_rgb_group", [] { return GroupDialog<CCameraAbbRgbDlg>(kTemplateCameraAbbRgb); }},
      {"black_balance_mono_group", [] { return GroupDialog<CCameraAbbMonoDlg>(kTemplateCameraAbbMono); }},
      {"light_source_group", [] { return GroupDialog<CCameraLsDlg>(kTemplateCameraLs); }},
      {"light_source_device_group", [] { return GroupDialog<CCameraLsUvcDlg>(kTemplateCameraLsUvc); }},
      {"wb_colour_temperature_group", [] { return GroupDialog<CCameraWBUvcDlg>(kTemplateCameraWbUvc); }},
      {"colour_adjust_device_group", [] { return GroupDialog<CCameraHSBUvcDlg>(kTemplateCameraHsbUvc); }},
      {"colour_adjust_fbs_group", [] { return GroupDialog<CCameraHSBFbsDlg>(kTemplateCameraHsbFbs); }},
      {"wb_fbs_group", [] { return GroupDialog<CCameraWBFbsNxpDlg>(kTemplateCameraWbFbs); }},
      {"wb_his_group", [] { return GroupDialog<CCameraWBHisDlg>(kTemplateCameraWbHis); }},
      {"wb_sam_group", [] { return GroupDialog<CCameraWBSamDlg>(kTemplateCameraWbSam); }},
      {"wb_net_once_gain_group", [] { return GroupDialog<CCameraNetOnceGainWBDlg>(kTemplateCameraNetOnceGainWb); }},
      {"wb_net_check_gain_group", [] { return GroupDialog<CCameraNetCheckGainWBDlg>(kTemplateCameraNetCheckGainWb); }},
      {"wb_net_modes_group", [] { return GroupDialog<CCameraNetHisWBDlg>(kTemplateCameraWbHis); }},
      {"preset_group", [] { return GroupDialog<CCameraPresetDlg>(kTemplateCameraPreset); }},
      {"roi_group", [] { return GroupDialog<CCameraRoiDlg>(kTemplateCameraRoi); }},
      {"preset_manager", PresetManager},
      {"roi_preset_manager", RoiPresetManager},
      {"roi_entry_dialog", [] { return std::make_unique<CRoiDlg>(1920, 1080, RoiPictureRect{100, 50, 640, 480}); }},
      {"flip_group", [] { return GroupDialog<CCameraFlipDlg>(kTemplateCameraFlip); }},
      {"rotation_group", [] { return GroupDialog<CCameraRotateDlg>(kTemplateCameraRotate); }},
      {"pseudo_colour_group", [] { return GroupDialog<CCameraPseudoDlg>(kTemplateCameraPseudo); }},
      {"format_group", [] { return GroupDialog<CCameraFormatDlg>(kTemplateCameraFormat); }},
      {"mode_group", [] { return GroupDialog<CCameraModeDlg>(kTemplateCameraMode); }},
      {"mode_fbs_group", [] { return GroupDialog<CCameraModeFbsDlg>(kTemplateCameraModeFbs); }},
      {"sample_group", [] { return GroupDialog<CCameraSampleDlg>(kTemplateCameraSample); }},
      {"readout_group", [] { return GroupDialog<CCameraReadoutDlg>(kTemplateCameraReadout); }},
      {"cg_group", [] { return GroupDialog<CCameraCGDlg>(kTemplateCameraCg); }},
      {"cg_hdr_group", [] { return GroupDialog<CCameraCGHDRDlg>(kTemplateCameraCgHdr); }},
      {"cg_hml_group", [] { return GroupDialog<CCameraCGHMLDlg>(kTemplateCameraCgHml); }},
      {"speed_group", [] { return GroupDialog<CCameraSpeedDlg>(kTemplateCameraSpeed); }},
      {"precise_group", [] { return GroupDialog<CCameraPreciseDlg>(kTemplateCameraPrecise); }},
      {"framerate_group", [] { return GroupDialog<CCameraFramerateDlg>(kTemplateCameraFramerate); }},
      {"overclock_group", [] { return GroupDialog<CCameraOverclockDlg>(kTemplateCameraOverclock); }},
      {"cds_group", [] { return GroupDialog<CCameraCdsDlg>(kTemplateCameraCds); }},
      {"dynamic_defect_group", [] { return GroupDialog<CCameraDynamicDefectDlg>(kTemplateCameraDynamicDefect); }},
      {"hdr_group", [] { return GroupDialog<CCameraHdrDlg>(kTemplateCameraHdr); }},
      {"usm_group", [] { return GroupDialog<CCameraUsmDlg>(kTemplateCameraUsm); }},
      {"nr_group", [] { return GroupDialog<CCameraNrDlg>(kTemplateCameraNr); }},
      {"histogram_group", [] { return GroupDialog<CCameraHistogramDlg>(kTemplateCameraHistogram); }},
      {"black_level_group", [] { return GroupDialog<CCameraBlackLevelDlg>(kTemplateCameraBlackLevel); }},
      {"bit_depth_group", [] { return GroupDialog<CCameraBitDepthDlg>(kTemplateCameraBitDepth); }},
      {"pixel_format3_group", [] { return GroupDialog<CCameraPixelFormat3Dlg>(kTemplateCameraPixelFormat3); }},
      {"pixel_format_group", [] { return GroupDialog<CCameraPixelFormatDlg>(kTemplateCameraPixelFormat); }},
      {"digital_bin_group", [] { return GroupDialog<CCameraDigitalBinDlg>(kTemplateCameraBin); }},
      {"hardware_bin_group", [] { return GroupDialog<CCameraHardwareBinDlg>(kTemplateCameraBin); }},
      {"bandwidth_group", [] { return GroupDialog<CCameraBpsDlg>(kTemplateCameraBps); }},
      {"light_source_level_group", [] { return GroupDialog<CCameraLightSourceDlg>(kTemplateCameraLightSource); }},
      {"codec_group", [] { return GroupDialog<CCameraCodecDlg>(kTemplateCameraCodec); }},
      {"misc_group", [] { return GroupDialog<CCameraMiscMicroDlg>(kTemplateCameraMiscMicro); }},
      {"misc_astro_group", [] { return GroupDialog<CCameraMiscAstroDlg>(kTemplateCameraMiscAstro); }},
      {"misc_fbs_group", [] { return GroupDialog<CCameraMiscFbsDlg>(kTemplateCameraMiscFbs); }},
      {"misc_device_group", [] { return GroupDialog<CCameraMiscUvcNetDlg>(kTemplateCameraMiscUvcNet); }},
      {"shutter_group", [] { return GroupDialog<CCameraShutterDlg>(kTemplateCameraShutter); }},
      {"focus_distance_dialog", [] { return std::make_unique<CAf1Dlg>(15000, 0, 3500, QStringLiteral("3.50")); }},
      {"focus_step_dialog", [] { return std::make_unique<CAf2Dlg>(1000, 0, 250); }},
      {"zoom_dialog", [] { return std::make_unique<CZoomDlg>(50, 10, 25); }},
      {"focus_motor_group", [] { return GroupDialog<CCameraMotorDlg>(motor_group::kTemplate); }},
      {"filter_wheel_group", [] { return GroupDialog<CCameraFwDlg>(fw_group::kTemplate); }},
      {"nosepiece_group", [] { return GroupDialog<CCameraNoseDlg>(nose_group::kTemplate); }},
      {"filter_wheel_slots_dialog",
       []() -> std::unique_ptr<QWidget> {
         // An empty profile: the dialog shows the item "7" and seven numbered rows without names.
         static MemoryProfileStore profile;
         return std::make_unique<CFwDlg>(7, &profile);
       }},
      {"auto_focus_group", [] { return GroupDialog<CCameraAfDlg>(af_group::kTemplate); }},
      {"focus_zoom_group", [] { return GroupDialog<CCameraAfdmDlg>(afdm_group::kTemplate); }},
      {"lens_group", [] { return GroupDialog<CCameraEflDlg>(lens_group::kTemplate); }},
      {"live_stack_group", [] { return GroupDialog<CCameraLiveStackDlg>(livestack_group::kTemplate); }},
  };
  // Failures are counted and don't end the run, so one bad picture doesn't keep the others from
  // being written and each one gets its own message.
  int failures = 0;
  // These values also go into the file names, so the default style's picture of the pane is
  // camera_pane_style0.png.
  for (int style : {0, kDarkUIStyle}) {
    // Selected before any widget of this pass is made, so colours or metrics read in a constructor
    // already belong to the right style.
    SelectUIStyle(style);
    for (const Shot& shot : shots) {
      // Lives for one turn of the loop, so each widget is deleted before the next is made and the
      // two styles never share one.
      std::unique_ptr<QWidget> widget = shot.make();
      // Nothing is ever shown, so no window system has laid these widgets out. Dialogs, recognised
      // by their class chain, and widgets of empty size are fitted to their contents; the group
      // hosts and the main window keep the size their factory set.
      if (widget->size().isEmpty() || widget->inherits("QDialog")) widget->adjustSize();
      // Each arg replaces the lowest marker left, so the name goes in first and the style second;
      // this relies on no name containing a marker itself.
      const QString path = out.filePath(QStringLiteral("%1_style%2.png").arg(QLatin1String(shot.name)).arg(style));
      // grab renders a hidden widget, and save picks the format from the file's suffix. The file
      // is loaded again only after a successful save, which catches one that was written but can't
      // be decoded.
      if (!widget->grab().save(path) || QImage(path).isNull()) {
        QTextStream(stderr) << "kx_camera_gallery: could not write " << path << "\n";
        ++failures;
      }
    }
  }
  // The count isn't used as the exit status, since systems that keep just its low eight bits would
  // turn 256 failures into success.
  return failures == 0 ? 0 : 1;
}
