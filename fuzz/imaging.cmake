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
endif()
