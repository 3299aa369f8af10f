# Cameras 1176 and 1178: open, start, frame reads and the sensor's own thermometer
# against simulated cameras whose identity, register answers, trailers and thermometer
# answers come from the input.
ostrel_add_fuzz(uncooled_b_1176_open_fuzz SOURCES uncooled_b_1176_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_1176_open_fuzz)
