# Firmware packages, FPGA programming over the SPI bridge, ST4 pulse forms and the
# device-independent rules of the accessory devices.
pkg_check_modules(LIBMD REQUIRED IMPORTED_TARGET GLOBAL libmd)
add_library(ostrel_accessory STATIC
  accessory/chip_check.cpp
  accessory/filter_wheel.cpp
  accessory/firmware_package.cpp
  accessory/firmware_update.cpp
  accessory/update_entry.cpp
  accessory/focuser.cpp
  accessory/focuser_temperature.cpp
  accessory/accessory_exports.cpp
)
# The lens controller belongs to the camera object (it is made at first open), so it is
# part of ostrel_device, with the camera object's lens slots and the accessory exports.
target_sources(ostrel_device PRIVATE
  accessory/lens_table.cpp
  accessory/lens_controller.cpp
  accessory/lens_autofocus.cpp
  camera/lens_slots.cpp
  camera/accessory_exports.cpp
  # The camera object's own ST4 port uses the same pulse requests.
  accessory/st4_guide.cpp
  camera/st4_slots.cpp
  # IUpdate's SPI programming slot plays images through the camera's bridge.
  accessory/fpga_spi_player.cpp
  accessory/fpga_image_length.cpp
  camera/fpga_program_slot.cpp
)
target_link_libraries(ostrel_accessory PUBLIC ostrel_headers PRIVATE ostrel_device PkgConfig::LIBMD)
ostrel_project_warnings(ostrel_accessory)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_accessory)

# The device parts and handles of the four accessory records. The catalogue's records
# point at the factories defined here, so whatever links the catalogue links these.
add_library(ostrel_accessory_devices STATIC
  accessory/accessory_devices.cpp
  accessory/accessory_factories.cpp
  accessory/accessory_options.cpp
)
target_link_libraries(ostrel_accessory_devices PUBLIC ostrel_device ostrel_models ostrel_sensor_bases
  ostrel_headers PRIVATE ostrel_accessory)
target_link_libraries(ostrel_catalogue PUBLIC ostrel_accessory_devices)
set_property(TARGET ostrel_accessory_devices PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
ostrel_project_warnings(ostrel_accessory_devices)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_accessory_devices)

ostrel_add_test(accessory_test LABELS ostrel-accessory
  SOURCES accessory/firmware_package_test.cpp accessory/firmware_update_test.cpp accessory/update_entry_test.cpp accessory/fpga_spi_player_test.cpp accessory/accessory_rules_test.cpp accessory/st4_guide_test.cpp accessory/focuser_test.cpp
  LIBS ostrel_accessory platform_camsim PkgConfig::LIBMD)

ostrel_add_test(lens_controller_test LABELS ostrel-accessory threads
  SOURCES accessory/lens_controller_test.cpp accessory/lens_autofocus_test.cpp
  LIBS ostrel_device platform_camsim)
ostrel_add_test(lens_camera_test LABELS ostrel-accessory threads
  SOURCES accessory/lens_camera_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(accessory_exports_test LABELS ostrel-accessory
  SOURCES accessory/accessory_exports_test.cpp LIBS ostrel_accessory ostrel_camera_testing PkgConfig::LIBMD)
ostrel_add_test(accessory_devices_test LABELS ostrel-accessory
  SOURCES accessory/accessory_devices_test.cpp accessory/update_device_test.cpp
  LIBS ostrel_camera_testing PkgConfig::LIBMD)
ostrel_add_test(hostile_update_test LABELS ostrel-reliability
  SOURCES accessory/hostile_update_test.cpp LIBS ostrel_camera_testing PkgConfig::LIBMD)

# Names of their own (file-local helpers and tables) clash with those of other files
# of a unity batch: these compile alone.
set_source_files_properties(accessory/lens_autofocus.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
