# Installs the ostrel component of BUILD_DIR into PREFIX, then builds install_test.c
# against it through pkg-config and through find_package(Ostrel), and runs both.
file(REMOVE_RECURSE ${PREFIX})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component ostrel)

set(lib ${PREFIX}/${LIBDIR})
foreach(f ${lib}/libostrel.so ${lib}/libostrel.so.${SOVERSION} ${PREFIX}/include/ostrel.h
    ${lib}/pkgconfig/ostrel.pc ${lib}/cmake/Ostrel/OstrelConfig.cmake
    ${PREFIX}/lib/udev/rules.d/70-ostrel-cameras.rules)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
run(readelf -d ${lib}/libostrel.so)
if(NOT out MATCHES "SONAME\\)[^\n]*\\[libostrel\\.so\\.${SOVERSION}\\]")
  message(FATAL_ERROR "soname is not libostrel.so.${SOVERSION}:\n${out}")
endif()
file(READ ${PREFIX}/lib/udev/rules.d/70-ostrel-cameras.rules rules)
# One rule per product id, each for the seated user and the group; no rule for the
# vendor's other devices.
string(REGEX MATCHALL "ATTR\\{idVendor\\}==\"0547\", ATTR\\{idProduct\\}==\"[0-9a-f][0-9a-f][0-9a-f][0-9a-f]\", MODE=\"0660\", GROUP=\"plugdev\", TAG\\+=\"uaccess\"" by_product "${rules}")
string(REGEX MATCHALL "idVendor" vendor_matches "${rules}")
list(LENGTH by_product products)
list(LENGTH vendor_matches vendor_rules)
if(products LESS 100 OR NOT products EQUAL vendor_rules)
  message(FATAL_ERROR "the udev rules give ${products} product ids to the seated user and plugdev, of ${vendor_rules} rules")
endif()

set(san "")
if(SANITIZE)
  set(san -fsanitize=${SANITIZE})
  # clang's C driver links the C part of the sanitizer runtimes only; the library's
  # C++ checks (vptr) need the rest, which needs the C++ library.
  if(C_COMPILER MATCHES "clang")
    list(APPEND san -fsanitize-link-c++-runtime -lstdc++)
  endif()
endif()

# pkg-config
set(ENV{PKG_CONFIG_PATH} ${lib}/pkgconfig)
run(pkg-config --cflags --libs ostrel)
separate_arguments(pc UNIX_COMMAND "${out}")
run(${C_COMPILER} ${san} -Wall -Werror ${PROGRAM} ${pc} -o ${PREFIX}/by_pkgconfig)
set(ENV{LD_LIBRARY_PATH} ${lib})
run(${PREFIX}/by_pkgconfig)
if(NOT out MATCHES "^Ostrel 57\\.")
  message(FATAL_ERROR "unexpected output: ${out}")
endif()

# CMake package
list(JOIN san " " san_text)
set(project ${PREFIX}/consumer)
file(MAKE_DIRECTORY ${project})
file(COPY ${PROGRAM} DESTINATION ${project})
get_filename_component(program_name ${PROGRAM} NAME)
file(WRITE ${project}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(consumer C)
find_package(Ostrel 57 REQUIRED)
add_executable(consumer ${program_name})
target_link_libraries(consumer PRIVATE Ostrel::ostrel)
")
run(${CMAKE_COMMAND} -S ${project} -B ${project}/build -DCMAKE_PREFIX_PATH=${PREFIX}
  -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${san_text}" "-DCMAKE_EXE_LINKER_FLAGS=${san_text}")
run(${CMAKE_COMMAND} --build ${project}/build)
run(${project}/build/consumer)
if(NOT out MATCHES "^Ostrel 57\\.")
  message(FATAL_ERROR "unexpected output: ${out}")
endif()
