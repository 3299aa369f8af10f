# The V4L2 device source against scripted device answers. Seeds are written by
# platform/vgrab's v4l2_fuzz_seeds (the scripts the source's tests run).
if(TARGET vgrab)
  ostrel_add_fuzz(v4l2_device_fuzz SOURCES v4l2_device_fuzz.cpp LIBS vgrab
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/v4l2_device_fuzz)
endif()
