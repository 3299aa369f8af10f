# The 1280 x 1024 register-mapped camera with speed levels and low noise (1337): open with
# its EEPROM records, start, speed, low noise and frame reads against simulated cameras
# whose identity, EEPROM bytes, register answers and trailer bytes come from the input.
ostrel_add_fuzz(uncooled_d_1337_open_fuzz SOURCES uncooled_d_1337_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_d_1337_open_fuzz)
