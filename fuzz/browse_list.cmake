# The folder browser's cache file reader and its listing classifier; the seeds are
# cache files of the tests' form and names of the listing tests.
if(TARGET kx_browse_list)
  ostrel_add_fuzz(thumbnail_cache_fuzz SOURCES thumbnail_cache_fuzz.cpp LIBS kx_browse_list
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/thumbnail_cache_fuzz)
  ostrel_add_fuzz(browse_listing_fuzz SOURCES browse_listing_fuzz.cpp LIBS kx_browse_list
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/browse_listing_fuzz)
endif()
