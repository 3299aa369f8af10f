# The frame read's packet checks against block lengths a device chooses at random.
ostrel_add_fuzz(grab_packet_fuzz SOURCES grab_packet_fuzz.cpp LIBS ostrel_grab
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/grab_packet_fuzz)
