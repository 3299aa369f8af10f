# Cooled group A, the 5440 x 3648 camera on both boards: the trailer forms chosen by
# version words around 0x0300, cameras that send another trailer than their version
# says, hostile register answers and the long single frame.
ostrel_add_fuzz(cooled_a8_a12_trailer_fuzz SOURCES cooled_a8_a12_trailer_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_a8_a12_trailer_fuzz)
