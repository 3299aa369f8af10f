// The makers of the binding tables: the camera object of a driver class over its row,
// opened through the model record the catalogue passes. Here and only here the model
// drivers meet the device layer's handle class (ImplUsb), so a driver file names its
// class and rows and its group's table names the pair.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "catalogue/model_binding.h"
#include "device/camera/camera_models.h"
#include "device/camera/impl_usb.h"

namespace ostrel::models {

namespace make_camera_detail {

// A row as a binding names it: a constant object, or a function that answers it (rows
// kept in another file's table).
template <auto& Row>
decltype(auto) RowOf() {
  if constexpr (std::is_function_v<std::remove_reference_t<decltype(Row)>>) {
    return Row();
  } else {
    return (Row);
  }
}

}  // namespace make_camera_detail

// A row label as a template argument ("CmosQ01").
template <size_t N>
struct RowLabel {
  char text[N];
  constexpr RowLabel(const char (&label)[N]) { std::copy_n(label, N, text); }  // NOLINT: implicit by design
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// The row a driver's table holds under `Label`: `Find` answers it by reference or by
// pointer, for drivers that keep their rows in one table with their labels.
template <auto& Find, RowLabel Label>
decltype(auto) RowByLabel() {
  if constexpr (std::is_pointer_v<decltype(Find(Label.view()))>) {
    return *Find(Label.view());
  } else {
    return Find(Label.view());
  }
}

// The camera object of `Driver` over `rows`: the driver is built from the rows, the
// model's catalogue record, the open's configuration and the camera identifier, in that
// order. Makers that choose the class by a row at open call it.
template <class Driver, class... Rows>
ICam* NewCamera(const char* camera_id, Implcfg* config, const ::ModelInfo* model, const Rows&... rows) {
  return new ImplUsb<Driver>(model, config, rows..., FindCameraRecord(model), config, std::string(camera_id));
}

// The maker of `Driver` over `Rows` (none for a class that is its model's only row).
template <class Driver, auto&... Rows>
ICam* MakeCamera(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return NewCamera<Driver>(camera_id, config, model, make_camera_detail::RowOf<Rows>()...);
}

}  // namespace ostrel::models
