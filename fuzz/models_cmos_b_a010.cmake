# Cameras A010, F010, F800, F900 and 1188: the sensor's presence, start, frame reads and
# settings against simulated cameras whose presence word, register answers and frames come
# from the input.
ostrel_add_fuzz(cmos_b_a010_open_fuzz SOURCES cmos_b_a010_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_b_a010_open_fuzz)
