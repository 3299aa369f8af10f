# The host's open and register reads against a simulated camera answering at random.
ostrel_add_fuzz(usb_open_fuzz SOURCES usb_open_fuzz.cpp LIBS ostrel_usb platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/usb_open_fuzz)
