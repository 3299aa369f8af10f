# Cooled group D, the Cd14 camera with trigger delays and frame statistics: open, start
# and frame reads against simulated cameras whose identity, version byte, register
# answers and 196-byte trailers come from the input; the humidity and temperature words
# from the input.
ostrel_add_fuzz(cooled_d_cd14_open_fuzz SOURCES cooled_d_cd14_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_d_cd14_open_fuzz)
