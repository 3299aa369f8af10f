# Cooled group A, the 6224 x 4168 camera on both boards, the 6064 x 4040 colour camera
# and the 5280 x 3956 colour camera on both boards: open, start and frame reads against
# simulated cameras whose identity, version and revision words, register answers and
# frame trailers come from the input.
ostrel_add_fuzz(cooled_a10_a11_a9_open_fuzz SOURCES cooled_a10_a11_a9_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_a10_a11_a9_open_fuzz)
