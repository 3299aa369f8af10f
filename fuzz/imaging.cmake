# The viewer's image record: kernel records from users' kernel files, and
# sequences of operations on small pictures of every form.
if(TARGET kx_imaging)
  ostrel_add_fuzz(dib_kernel_fuzz
    SOURCES dib_kernel_fuzz.cpp
    LIBS kx_imaging
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/dib_kernel_fuzz)
  ostrel_add_fuzz(dib_ops_fuzz
    SOURCES dib_ops_fuzz.cpp
    LIBS kx_imaging
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/dib_ops_fuzz)
  # The file readers and the metadata texts (seeds: image_files_seeds).
  foreach(target tft_reader_fuzz packed_dib_fuzz metadata_profile_fuzz coordinate_fuzz)
    ostrel_add_fuzz(${target}
      SOURCES ${target}.cpp
      LIBS kx_imaging
      CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${target})
  endforeach()
  foreach(target ser_reader_fuzz fits_reader_fuzz)
    ostrel_add_fuzz(${target}
      SOURCES ${target}.cpp
      LIBS kx_imaging ostrel
      CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${target})
  endforeach()
  # Compressed images are decoded by the helper program, as in the viewer.
  add_dependencies(fits_reader_fuzz kestrix-fits-inflate)
  ostrel_test_paths(fits_reader_fuzz_entry TARGET_FILE KX_FITS_INFLATER kestrix-fits-inflate)
  # The entry's objects join the shared program, which links what they call.
  target_link_libraries(fuzz_with_kx_imaging_ostrel PRIVATE ostrel_test_paths)
endif()
