# The camera object: enumeration, open, the ICam object, capture control, buffers and
# worker threads, image delivery, events and device storage.
# Part of ostrel_device (the load step registers the open road).
target_sources(ostrel_device PRIVATE
  camera/base_impl.cpp
  camera/binning_slots.cpp
  camera/camera_control.cpp
  camera/camera_delivery.cpp
  camera/camera_enum.cpp
  camera/camera_events.cpp
  camera/camera_exports.cpp
  camera/camera_exports_checked.cpp
  camera/camera_first_open.cpp
  camera/camera_models.cpp
  camera/camera_names.cpp
  camera/camera_open.cpp
  camera/camera_options.cpp
  camera/camera_options_device.cpp
  camera/camera_options_sensor.cpp
  camera/camera_options_object.cpp
  camera/internal_slots.cpp
  camera/realtime_slots.cpp
  camera/camera_options_thermal.cpp
  camera/camera_options_features.cpp
  camera/correction_slots.cpp
  camera/device_request_slots.cpp
  camera/camera_plbase_slots.cpp
  camera/camera_start.cpp
  camera/camera_storage.cpp
  camera/format_query_slots.cpp
  camera/frame_formats.cpp
  camera/frame_window.cpp
  camera/gmcy_conversion.cpp
  camera/front_buffer.cpp
  camera/io_control.cpp
  camera/named_values.cpp
  camera/open_cameras.cpp
  camera/sequence_check.cpp
  camera/pipe_slots.cpp
  camera/plbase_pipeline.cpp
  camera/preset_slots.cpp
  camera/setting_slots.cpp
  camera/setting_slots_roi.cpp
  camera/setting_slots_balance.cpp
  camera/setting_slots_hooks.cpp
  camera/setting_slots_size.cpp
  camera/still_image.cpp
  camera/update_slots.cpp
)
target_link_libraries(ostrel_device PUBLIC ostrel_grab ostrel_usb ostrel_sensor ostrel_plbase ostrel_frame_kernels
  ostrel_pixel_routines PRIVATE platform_camsim)

if(BUILD_TESTING OR OSTREL_BENCH)
  # The test-only camera model (driver, handle class, record); never part of the library.
  add_library(ostrel_camera_testing STATIC camera/testing/test_camera.cpp camera/testing/test_plbase_camera.cpp)
  target_link_libraries(ostrel_camera_testing PUBLIC ostrel_device ostrel_sensor_bases ostrel_grab
    platform_camsim)
  ostrel_project_warnings(ostrel_camera_testing)
endif()

ostrel_add_test(icam_slots_test LABELS ostrel-stream
  SOURCES camera/icam_slots_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(camera_open_test LABELS ostrel-stream
  SOURCES camera/camera_open_test.cpp camera/icam_call_by_index.cpp LIBS ostrel_camera_testing)
ostrel_add_test(camera_stream_test LABELS ostrel-stream threads
  SOURCES camera/camera_stream_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(camera_plbase_stream_test LABELS ostrel-stream threads
  SOURCES camera/camera_plbase_stream_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(camera_focus_events_test LABELS ostrel-stream threads
  SOURCES camera/camera_focus_events_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(frame_formats_test LABELS ostrel-stream
  SOURCES camera/frame_formats_test.cpp camera/frame_window_test.cpp LIBS ostrel_device)
ostrel_add_test(sequence_check_test LABELS ostrel-stream SOURCES camera/sequence_check_test.cpp LIBS ostrel_device)

# The exported interface (label ostrel-api).
ostrel_add_test(camera_exports_test LABELS ostrel-api
  SOURCES camera/camera_exports_test.cpp LIBS ostrel_device)
if(BUILD_TESTING)
  # These two load the built libostrel.so (defined by sdk/CMakeLists.txt) as programs do.
  ostrel_add_test(export_list_test LABELS ostrel-api PROGRAM loads_library SOURCES camera/export_list_test.cpp)
  ostrel_add_test(viewer_binding_test LABELS ostrel-api PROGRAM loads_library
    SOURCES camera/viewer_binding_test.cpp camera/viewer_binding_slots.cpp LIBS ostrel_headers ${CMAKE_DL_LIBS})
  # The pipeline's reports, auto exposure and defect repair through the exports, on
  # simulated cameras (bzip2 packs the defect tables a user stores).
  find_package(BZip2 REQUIRED)
  ostrel_add_test(pipeline_seams_test LABELS ostrel-seams PROGRAM loads_library
    SOURCES camera/pipeline_seams_test.cpp LIBS ostrel_headers BZip2::BZip2 ${CMAKE_DL_LIBS})
  foreach(t export_list_test viewer_binding_test pipeline_seams_test)
    ostrel_test_paths(${t} TARGET_FILE OSTREL_LIBRARY_FILE ostrel)
    add_dependencies(${t} ostrel)
  endforeach()
  ostrel_test_paths(pipeline_seams_test TARGET_FILE OSTREL_GENTLSIM_CTI gentlsim)
  add_dependencies(pipeline_seams_test gentlsim)
endif()
ostrel_add_test(camera_options_test LABELS ostrel-api
  SOURCES camera/camera_options_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(correction_slots_test LABELS ostrel-api
  SOURCES camera/correction_slots_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(preset_slots_test LABELS ostrel-api
  SOURCES camera/preset_slots_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(camera_options_device_test LABELS ostrel-api
  SOURCES camera/camera_options_device_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(named_values_test LABELS ostrel-api
  SOURCES camera/named_values_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(io_control_test LABELS ostrel-api
  SOURCES camera/io_control_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(setting_slots_image_test LABELS ostrel-api
  SOURCES camera/setting_slots_image_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(setting_slots_test LABELS ostrel-api
  SOURCES camera/setting_slots_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(update_slots_test LABELS ostrel-api
  SOURCES camera/update_slots_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(realtime_slots_test LABELS ostrel-api
  SOURCES camera/realtime_slots_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(camera_options_thermal_test LABELS ostrel-api
  SOURCES camera/camera_options_thermal_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(camera_options_sensor_test LABELS ostrel-api threads
  SOURCES camera/camera_options_sensor_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(frame_hook_test LABELS ostrel-api threads
  SOURCES camera/frame_hook_test.cpp LIBS ostrel_camera_testing)

# The device's binning modes, raw pipes and serial channel, complementary-colour frames.
ostrel_add_test(binning_slots_test LABELS ostrel-api threads
  SOURCES camera/binning_slots_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(pipe_slots_test LABELS ostrel-api
  SOURCES camera/pipe_slots_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(device_slots_test LABELS ostrel-api threads
  SOURCES camera/device_slots_test.cpp LIBS ostrel_camera_testing)
ostrel_add_test(gmcy_conversion_test LABELS ostrel-api threads
  SOURCES camera/gmcy_conversion_test.cpp LIBS ostrel_camera_testing)

# Names of their own (file-local helpers and tables) clash with those of other files
# of a unity batch: these compile alone.
set_source_files_properties(camera/camera_options_sensor.cpp camera/correction_slots.cpp
  camera/setting_slots_balance.cpp camera/setting_slots_hooks.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
