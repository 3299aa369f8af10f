#pragma once
// The filter sheet over a real image view (undo store and processing hooks as the
// program installs them), with settings in a memory profile: noisy test pictures,
// a sheet opened on the view's picture, the toolkit's answer on a copy to compare.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QTabWidget>

#include <functional>
#include <memory>

#include "filter_sheet.h"
#include "image_settings.h"
#include "imaging/dib_fixtures.h"
#include "picture_view_fixture.h"
#include "test_message_sink.h"

namespace kestrix {

class FilterSheetTest : public PictureViewTest {
 protected:
  void SetUp() override {
    PictureViewTest::SetUp();
    SetPictureDialogSettings(&settings);
  }
  void TearDown() override {
    sheet.reset();
    SetPictureDialogSettings(nullptr);
    PictureViewTest::TearDown();
  }

  static Dib Noisy(int width, int height, int bits, uint32_t seed = 7) {
    Dib picture = fixtures::Blank(width, height, bits);
    if (bits <= 8) fixtures::GreyRamp(picture);
    fixtures::Noise(picture, seed);
    return picture;
  }

  // A view on `picture` whose first undo step holds it, as the view's command makes sure.
  CScopeView& OpenWithSnapshot(Dib picture) {
    CScopeView& v = Open(std::move(picture));
    store.EnsureOriginalSnapshot(&v, v.Picture());
    return v;
  }

  // The sheet on the view's picture, shown on `startPage`, redraws counted.
  CFilterSheet& ShowSheet(CScopeView& v, int startPage = 0, ImageSettings* with = nullptr) {
    sheet = std::make_unique<CFilterSheet>(with ? *with : settings, v.MutablePicture(),
                                           [this](void* view) {
                                             ++redraws;
                                             static_cast<CScopeView*>(view)->UpdateImageLayout(0);
                                           },
                                           &v, startPage);
    sheet->show();
    return *sheet;
  }

  void Store(FilterValue value, int number) { SaveFilterSetting(settings, value, number); }
  int Saved(FilterValue value) { return settings.ReadInt(SubKey(value), Name(value), -12345); }
  static const char* SubKey(FilterValue v) { return FilterSettingRows()[size_t(v)].subKey; }
  static const char* Name(FilterValue v) { return FilterSettingRows()[size_t(v)].name; }

  static void Click(QButtonGroup* group, int position) { group->button(position)->click(); }

  // The picture `operation` makes of a copy of `picture`.
  static std::vector<uint8_t> After(const Dib& picture, const std::function<void(Dib&)>& operation) {
    Dib copy = picture.clone();
    operation(copy);
    return fixtures::Pixels(copy);
  }

  ImageSettings settings{&profile};
  RecordingMessageSink messages;
  std::unique_ptr<CFilterSheet> sheet;
  int redraws = 0;
};

}  // namespace kestrix
