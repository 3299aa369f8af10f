# Sensor side: the Cam interface, capability word, region helpers, the I/O mix-in and
# the camera-side ISP and sensor service routines.
add_library(ostrel_sensor STATIC
  cam.cpp
  cio.cpp
  cio_usb.cpp
  isp_denoise.cpp
  isp_level_range.cpp
  isp_registers.cpp
  roi.cpp
  roi_write.cpp
  sensor_cooler.cpp
  sensor_flash.cpp
  sensor_name_record.cpp
  sensor_named_values.cpp
  sensor_service.cpp
  sensor_temperature.cpp
)
target_link_libraries(ostrel_sensor PUBLIC ostrel_base ostrel_headers)
if(TARGET ostrel_config)
  target_link_libraries(ostrel_sensor PUBLIC ostrel_config)
endif()
ostrel_project_warnings(ostrel_sensor)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_sensor)

# CUsb sits on Cam: the USB defaults of the Cam slots and the USB RegisterPort go into
# the USB library, which then needs the sensor library underneath it. Slot 145's
# default, the packet check, is defined with the slots, so the frame-read library sits
# above the USB library and nothing links back.
if(TARGET ostrel_usb)
  target_sources(ostrel_usb PRIVATE cam_usb_slots.cpp register_port_usb.cpp)
  target_link_libraries(ostrel_usb PUBLIC ostrel_sensor)

  # The sensor bases every USB model driver derives from.
  add_library(ostrel_sensor_bases STATIC
    csony.cpp
    c2630.cpp
  )
  # C2630 runs the protocol of c2630_protocol.h (frame-read library).
  target_link_libraries(ostrel_sensor_bases PUBLIC ostrel_usb ostrel_grab)
  ostrel_project_warnings(ostrel_sensor_bases)
  set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_sensor_bases)

  ostrel_add_test(sensor_usb_test LABELS ostrel-sensor camsim
    SOURCES sensor_usb_test.cpp LIBS ostrel_sensor_bases platform_camsim)
  ostrel_add_test(sensor_sim_test LABELS ostrel-sensor camsim
    SOURCES sensor_sim_test.cpp LIBS ostrel_sensor_bases platform_camsim)
endif()

ostrel_add_test(sensor_test LABELS ostrel-sensor
  SOURCES cam_slots_test.cpp roi_test.cpp cio_usb_test.cpp isp_registers_test.cpp
          sensor_temperature_test.cpp sensor_cooler_test.cpp sensor_name_record_test.cpp
          sensor_flash_test.cpp
  LIBS ostrel_sensor)
