# The cameras of the uncooled group A whose sensor is identified at start on its own I2C
# addresses (0x3037, Ua12) or never (Ua37): open, start and frame reads against
# simulated cameras whose register and sensor answers, status bytes, version words and
# frame trailers come from the input.
ostrel_add_fuzz(uncooled_a_3037_open_fuzz SOURCES uncooled_a_3037_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_a_3037_open_fuzz)
