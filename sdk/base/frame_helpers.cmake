# The frame helpers stand alone: the frame read of USB cameras and the stand-alone
# demosaic export (sdk/pipeline, read after this folder) both link them.
add_library(ostrel_frame_helpers STATIC usb_frame_helpers.cpp)
target_link_libraries(ostrel_frame_helpers PUBLIC ostrel_headers)
ostrel_project_warnings(ostrel_frame_helpers)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_frame_helpers)
