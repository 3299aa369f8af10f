# Demosaic methods on small frames of any content, layout and size, twice with the same
# work buffers; every method is compared against the plain reference.
ostrel_add_fuzz(demosaic_fuzz SOURCES demosaic_fuzz.cpp
  LIBS ostrel_demosaic ostrel_demosaic_reference
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/demosaic_fuzz)
