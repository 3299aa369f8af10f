# Frame read of USB cameras, the C2630 protocol and the requests of the USB base that
# carry no register. The frame helpers are in frame_helpers.cmake.

add_library(ostrel_grab STATIC
  usb_frame_read.cpp
  c2630_protocol.cpp
  usb_requests.cpp
)
target_link_libraries(ostrel_grab PUBLIC ostrel_usb ostrel_frame_helpers)
ostrel_project_warnings(ostrel_grab)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_grab)

ostrel_add_test(usb_frame_read_test LABELS ostrel-frame threads
  SOURCES usb_frame_read_test.cpp c2630_protocol_test.cpp LIBS ostrel_grab platform_camsim)
ostrel_add_test(usb_requests_test LABELS ostrel-frame
  SOURCES usb_requests_test.cpp usb_frame_helpers_test.cpp LIBS ostrel_grab platform_camsim)
