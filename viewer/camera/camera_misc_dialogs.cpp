/*
 * Runs the misc group of Ostrel cameras in two variants, picked by a constructor flag: one has a
 * full well box, the other a tone mapping list. Varnix cameras can use the negative box and
 * Defaults. UpdateFromCamera enables the controls and fills the demosaic list, then ReloadValues
 * shows the settings and may disable a control whose read fails, so it has to come last. Handlers
 * hang on clicked and activated, which Qt does not emit for setChecked or setCurrentIndex, so
 * showing a value writes nothing and Defaults must write explicitly.
 */
#include "camera_misc_dialogs.h"

#include <QAbstractButton>
#include <QComboBox>

#include "camera_mode_dialogs.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "visual_manager_dialog.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace mg = misc_group;

// The list runs opposite to the option: value 0 is entry 2, 1 is entry 1, and 2 or anything
// unexpected is entry 0.
int mg::ToneEntryOf(int32_t value) { return value == 0 ? 2 : value == 1 ? 1 : 0; }

namespace {

// The position in the list is not the method number: entry 1 stands for method 4. The number
// therefore travels as item data. Method 0 must stay first, because OnDefaults selects entry 0 and
// writes 0.
constexpr struct {
  const char* key;
  int method;
} kDemosaicMethods[] = {{"ids_bilinear", 0}, {"ids_ea", 4}, {"ids_vng", 1}, {"ids_ahd", 3}};

QAbstractButton* MiscBox(const QWidget& dialog, int id) { return Control<QAbstractButton>(dialog, id); }
QComboBox* MiscList(const QWidget& dialog, int id) { return Control<QComboBox>(dialog, id); }

}  // namespace

CCameraMiscDlg::CCameraMiscDlg(const CameraPaneState* state, bool astronomy) : CCameraBaseDlg(state), astronomy_(astronomy) {
  for (int id : {mg::kDemosaic, mg::kToneMapping, mg::kTailLight}) AddAnchor(id, kAnchorStretch);
  AddAnchor(mg::kDefaults, kAnchorCentre);
}

// Null unless an Ostrel camera is open, so callers test the result instead of repeating the checks
// on owner, kind and camera.
CameraCalls* CCameraMiscDlg::Ostrel() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}

bool CCameraMiscDlg::ColourOstrel() const { return Ostrel() != nullptr && (modelInfo().flag & mg::kFlagMono) == 0; }

// Wider than Ostrel(): a Varnix camera counts too, which is what lets it use the negative box and
// Defaults.
bool CCameraMiscDlg::HasCameraObject() const {
  return owner() != nullptr && camera() != nullptr && (kind() == kOstrelCamera || kind() == kVarnixCamera);
}

void CCameraMiscDlg::PrepareControls() {
  connect(MiscBox(*this, mg::kNegative), &QAbstractButton::clicked, this, [this] { OnNegative(); });
  connect(MiscBox(*this, mg::kLowNoise), &QAbstractButton::clicked, this, [this] { OnLowNoise(); });
  connect(MiscBox(*this, mg::kLowPower), &QAbstractButton::clicked, this, [this](bool on) {
    if (CameraCalls* cam = Ostrel()) cam->put_Option(mg::kOptionLowPower, on ? 1 : 0);
  });
  // Only the control belonging to the variant is looked up, here and in the other methods.
  if (astronomy_) {
    connect(MiscBox(*this, mg::kFullWell), &QAbstractButton::clicked, this, [this](bool on) {
      if (CameraCalls* cam = Ostrel()) cam->put_Option(mg::kOptionFullWell, on ? 1 : 0);
    });
  } else {
    connect(MiscList(*this, mg::kToneMapping), &QComboBox::activated, this, [this](int entry) {
      if (CameraCalls* cam = Ostrel(); cam != nullptr && entry >= 0 && entry < int(std::size(mg::kToneValues)))
        cam->put_Option(mg::kOptionToneMapping, mg::kToneValues[entry]);
    });
  }
  connect(MiscList(*this, mg::kDemosaic), &QComboBox::activated, this, [this](int entry) {
    QComboBox* list = MiscList(*this, mg::kDemosaic);
    // The count tells the full list of four methods from the single placeholder entry, which
    // carries no method number and must not be written.
    if (CameraCalls* cam = Ostrel(); cam != nullptr && ColourOstrel() && entry >= 0 && list->count() == int(std::size(kDemosaicMethods)))
      cam->put_Option(mg::kOptionDemosaic, list->itemData(entry).toInt());
  });
  connect(MiscList(*this, mg::kTailLight), &QComboBox::activated, this, [this](int entry) {
    // The entry is the option's value as it stands: 0 for off, 1 for on.
    if (CameraCalls* cam = Ostrel(); entry >= 0 && OptionImplemented(cam, mg::kOptionTailLight))
      cam->put_Option(mg::kOptionTailLight, entry);
  });
  connect(MiscBox(*this, mg::kDefaults), &QAbstractButton::clicked, this, [this] { OnDefaults(); });
}

void CCameraMiscDlg::InitControls() {
  QAbstractButton* lowNoise = MiscBox(*this, mg::kLowNoise);
  // Appends to the text already on the box, so a second call on the same window would add the hint
  // twice.
  lowNoise->setText(lowNoise->text() + QStringLiteral(" (") + xlate_qstring("ids_lntip") + QStringLiteral(")"));
  if (!astronomy_) {
    QComboBox* tone = MiscList(*this, mg::kToneMapping);
    tone->clear();
    // The order has to agree with ToneEntryOf, which maps option values to these positions.
    for (const char* key : {"ids_log", "ids_poly", "ids_dis"}) tone->addItem(xlate_qstring(key));
    tone->setCurrentIndex(0);
  }
  QComboBox* tail = MiscList(*this, mg::kTailLight);
  tail->clear();
  for (const char* key : {"ids_off", "ids_on"}) tail->addItem(xlate_qstring(key));
  tail->setCurrentIndex(0);
}

void CCameraMiscDlg::UpdateFromCamera() {
  CameraCalls* cam = Ostrel();
  const uint64_t flags = modelInfo().flag;
  const bool object = HasCameraObject();
  MiscBox(*this, mg::kNegative)->setEnabled(object);
  MiscBox(*this, mg::kDefaults)->setEnabled(object);
  MiscBox(*this, mg::kLowNoise)->setEnabled(cam != nullptr && (flags & mg::kFlagLowNoise));
  if (astronomy_) MiscBox(*this, mg::kFullWell)->setEnabled(cam != nullptr && (flags & mg::kFlagFullWell));
  if (!astronomy_) MiscList(*this, mg::kToneMapping)->setEnabled(OptionImplemented(cam, mg::kOptionToneMapping));
  MiscList(*this, mg::kDemosaic)->setEnabled(ColourOstrel());
  MiscList(*this, mg::kTailLight)->setEnabled(OptionImplemented(cam, mg::kOptionTailLight));

  // -1 stands for an option that could not be read. The box is enabled from 0 upwards and checked
  // above 0, so 0 gives an enabled, unchecked box and -1 a disabled one.
  int32_t lowPower = -1;
  if (cam == nullptr || cam->get_Option(mg::kOptionLowPower, &lowPower) < 0) lowPower = -1;
  QAbstractButton* lowPowerBox = MiscBox(*this, mg::kLowPower);
  lowPowerBox->setEnabled(lowPower >= 0);
  lowPowerBox->setChecked(lowPower > 0);

  if (object) {
    QComboBox* demosaic = MiscList(*this, mg::kDemosaic);
    const int wanted = ColourOstrel() ? int(std::size(kDemosaicMethods)) : 1;
    // Rebuilt only on a change between colour (4 entries) and the placeholder (1 entry), so an
    // ordinary refresh does not clear the list.
    if (demosaic->count() != wanted) {
      demosaic->clear();
      if (ColourOstrel()) {
        for (const auto& m : kDemosaicMethods) demosaic->addItem(xlate_qstring(m.key), m.method);
      } else {
        demosaic->addItem(xlate_qstring("ids_na"));
      }
      demosaic->setCurrentIndex(0);
    }
  }
  // Comes after the enabling above, since a failed read in there disables its control again.
  ReloadValues();
}

// Shows an on/off option. A failed read unchecks and disables the box; a successful one leaves its
// enabled state to UpdateFromCamera.
void CCameraMiscDlg::ShowBoxOption(int box, uint32_t option) {
  CameraCalls* cam = Ostrel();
  int32_t value = 0;
  QAbstractButton* button = MiscBox(*this, box);
  if (cam != nullptr && cam->get_Option(option, &value) >= 0) {
    button->setChecked(value != 0);
  } else {
    button->setChecked(false);
    button->setEnabled(false);
  }
}

void CCameraMiscDlg::ReloadValues() {
  CameraCalls* cam = Ostrel();
  int32_t negative = 0;
  if (cam != nullptr) {
    // If the read fails, the box keeps its last state.
    if (cam->get_Negative(&negative) >= 0) MiscBox(*this, mg::kNegative)->setChecked(negative != 0);
  } else if (kind() == kVarnixCamera && camera() != nullptr && owner() != nullptr) {
    if (const std::optional<bool> on = owner()->Varnix().GetNegative(camera())) MiscBox(*this, mg::kNegative)->setChecked(*on);
  }
  // What follows reads Ostrel options, so other cameras stop here.
  if (cam == nullptr) {
    MiscBox(*this, mg::kLowNoise)->setChecked(false);
    MiscBox(*this, mg::kLowNoise)->setEnabled(false);
    return;
  }
  ShowBoxOption(mg::kLowNoise, mg::kOptionLowNoise);
  if (astronomy_) {
    ShowBoxOption(mg::kFullWell, mg::kOptionFullWell);
  } else {
    int32_t tone = 2;
    const bool read = cam->get_Option(mg::kOptionToneMapping, &tone) >= 0;
    QComboBox* list = MiscList(*this, mg::kToneMapping);
    // A failed read is shown as value 2, which is entry 0, and the list is disabled.
    list->setCurrentIndex(mg::ToneEntryOf(read ? tone : 2));
    list->setEnabled(read);
  }
  if (ColourOstrel()) {
    int32_t method = 0;
    // Falls back to method 0, the first entry. The selection goes by item data, so method 4 finds
    // entry 1.
    if (cam->get_Option(mg::kOptionDemosaic, &method) < 0) method = 0;
    CVisualManagerComboBox::SelectByItemData(*MiscList(*this, mg::kDemosaic), method);
  }
  int32_t tail = 1;
  // An unreadable option is shown as on. The check below keeps a value outside the two entries
  // from changing the selection.
  if (cam->get_Option(mg::kOptionTailLight, &tail) < 0) tail = 1;
  QComboBox* tailList = MiscList(*this, mg::kTailLight);
  if (tail >= 0 && tail < tailList->count()) tailList->setCurrentIndex(tail);
  if (!astronomy_ && OptionImplemented(cam, mg::kOptionLowPower)) {
    int32_t lowPower = 0;
    if (cam->get_Option(mg::kOptionLowPower, &lowPower) >= 0) MiscBox(*this, mg::kLowPower)->setChecked(lowPower != 0);
  }
}

void CCameraMiscDlg::OnNegative() {
  // Qt toggles a checkable button before it emits clicked, so this is already the new state.
  const bool on = MiscBox(*this, mg::kNegative)->isChecked();
  if (CameraCalls* cam = Ostrel())
    cam->put_Negative(on ? 1 : 0);
  else if (kind() == kVarnixCamera && camera() != nullptr && owner() != nullptr)
    owner()->Varnix().PutNegative(camera(), on);
}

void CCameraMiscDlg::OnLowNoise() {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  // The mode is written before the frame rate is refreshed, so that the refresh finds the range of
  // the new mode.
  cam->put_Option(mg::kOptionLowNoise, MiscBox(*this, mg::kLowNoise)->isChecked() ? 1 : 0);
  // A frame-rate-control camera's rate range depends on the noise mode.
  if ((modelInfo().flag & mode_group::kFlagFrameRateControl) && state().caps.Precise) owner()->RefreshFrameRate();
}

void CCameraMiscDlg::OnDefaults() {
  // Past this point the owner is not null, so the Varnix branch can use it directly.
  if (!HasCameraObject()) return;
  CameraCalls* cam = Ostrel();
  if (cam != nullptr)
    cam->put_Negative(0);
  else
    owner()->Varnix().PutNegative(camera(), false);
  if (ColourOstrel()) {
    // Selecting an entry in code emits no activated, so the option is written as well.
    MiscList(*this, mg::kDemosaic)->setCurrentIndex(0);
    cam->put_Option(mg::kOptionDemosaic, 0);
  }
  MiscBox(*this, mg::kNegative)->setChecked(false);
  if (cam == nullptr) return;
  // Shared by both variants, which reach it at different points. An option the camera lacks is
  // neither shown nor written.
  const auto tailLightOn = [&] {
    if (!OptionImplemented(cam, mg::kOptionTailLight)) return;
    MiscList(*this, mg::kTailLight)->setCurrentIndex(1);
    cam->put_Option(mg::kOptionTailLight, 1);
  };
  if (astronomy_) {
    tailLightOn();
    // The astronomy variant ends here and leaves full well, low noise and low power as the user
    // set them.
    return;
  }
  if (OptionImplemented(cam, mg::kOptionToneMapping)) {
    // Value 2 is list entry 0, the same pair that ToneEntryOf gives.
    cam->put_Option(mg::kOptionToneMapping, 2);
    MiscList(*this, mg::kToneMapping)->setCurrentIndex(0);
  }
  // The model's own defaults of the two modes.
  const struct {
    uint32_t option;
    const char* capability;
    int box;
  } modelDefaults[] = {{mg::kOptionLowNoise, "deflownoise", mg::kLowNoise}, {mg::kOptionLowPower, "deflowpower", mg::kLowPower}};
  for (const auto& d : modelDefaults) {
    if (!OptionImplemented(cam, d.option)) continue;
    // A model that names no default gets 0, so the mode is switched off.
    const int32_t value = ModelDefault(cam, d.capability).value_or(0);
    cam->put_Option(d.option, value);
    MiscBox(*this, d.box)->setChecked(value != 0);
  }
  tailLightOn();
}

void RegisterMiscDialogs(DialogRegistry& registry) {
  // Each call builds a new form for the given pane state and hands it over as a unique_ptr.
  registry.Register("CCameraMiscMicroDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraMiscMicroDlg>(s); });
  registry.Register("CCameraMiscAstroDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraMiscAstroDlg>(s); });
}

}  // namespace kestrix::camera
