# CM2922's frames through its bridge base's packet check at the camera's sizes, with
# blocks returned short, whole or empty.
ostrel_add_fuzz(cm2922_packet_fuzz SOURCES cm2922_packet_fuzz.cpp LIBS ostrel_models
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cm2922_packet_fuzz)
