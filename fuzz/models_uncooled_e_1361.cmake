# Cameras 1361 and 1363, the 2448 x 2048 sensor with its 1216 x 1024 readout on camera
# 1359's design: open, start, frame reads, the still switch and the thermometer against
# simulated cameras whose identity, version word, register answers and trailer bytes
# come from the input.
ostrel_add_fuzz(uncooled_e_1361_open_fuzz SOURCES uncooled_e_1361_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_e_1361_open_fuzz)
