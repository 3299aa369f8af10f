# GenTL cameras: description fetching by port URL, and the consumer's handling of
# what producers answer (ids, sizes, description URLs, new-buffer events).
ostrel_add_fuzz(gentl_url_fuzz SOURCES gentl_url_fuzz.cpp LIBS ostrel_gentl
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gentl_url_fuzz)
ostrel_add_fuzz(gentl_producer_fuzz SOURCES gentl_producer_fuzz.cpp LIBS ostrel_gentl
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gentl_producer_fuzz)
