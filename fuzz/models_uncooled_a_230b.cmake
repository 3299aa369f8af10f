# Uncooled group A, the 0x230B cameras: open, start and frame reads of the sensor-window
# and the I2C members against simulated cameras whose identity, version byte and word,
# register answers, frame words and trailers come from the input.
ostrel_add_fuzz(uncooled_a_230b_open_fuzz SOURCES uncooled_a_230b_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_a_230b_open_fuzz)
