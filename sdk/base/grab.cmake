# Frame read of USB cameras, the C2630 protocol, the frame helpers and the requests of
# the USB base that carry no register.

# The frame helpers stand alone: the stand-alone demosaic export uses them too.
add_library(ostrel_frame_helpers STATIC usb_frame_helpers.cpp)
target_link_libraries(ostrel_frame_helpers PUBLIC ostrel_headers)
ostrel_project_warnings(ostrel_frame_helpers)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_frame_helpers)

add_library(ostrel_grab STATIC
  usb_frame_read.cpp
  c2630_protocol.cpp
  usb_requests.cpp
)
target_link_libraries(ostrel_grab PUBLIC ostrel_usb ostrel_frame_helpers)
ostrel_project_warnings(ostrel_grab)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_grab)

# The demosaic library (sdk/pipeline) is defined after this folder: link it to the
# frame helpers once every folder is read.
function(_ostrel_link_frame_helpers)
  if(TARGET ostrel_demosaic)
    target_link_libraries(ostrel_demosaic PUBLIC ostrel_frame_helpers)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _ostrel_link_frame_helpers)

ostrel_add_test(usb_frame_read_test LABELS ostrel-frame threads
  SOURCES usb_frame_read_test.cpp c2630_protocol_test.cpp LIBS ostrel_grab platform_camsim)
ostrel_add_test(usb_requests_test LABELS ostrel-frame
  SOURCES usb_requests_test.cpp usb_frame_helpers_test.cpp LIBS ostrel_grab platform_camsim)
