# The capture engine's frame converter on claimed frames. Seeds are written by
# platform/vgrab's vgrab_frame_seeds from the test fixtures.
if(TARGET vgrab_frame_fixtures)
  ostrel_add_fuzz(v4l2_frame_fuzz SOURCES v4l2_frame_fuzz.cpp LIBS vgrab_frame_fixtures
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/v4l2_frame_fuzz)
endif()
