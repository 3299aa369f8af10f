# Installing Ostrel for other programs: `cmake --install <build> --component ostrel`
# puts libostrel.so with its soname, ostrel.h, a pkg-config file, a CMake package
# (find_package(Ostrel) -> Ostrel::ostrel) and the udev rules that let the seated
# user and the plugdev group open the cameras without root.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(ostrel PROPERTIES SOVERSION ${PROJECT_VERSION_MAJOR})
target_include_directories(ostrel INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

install(TARGETS ostrel EXPORT OstrelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ostrel NAMELINK_COMPONENT ostrel)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/include/ostrel.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT ostrel)

# pkg-config: paths relative to the file, so the tree can be moved after installing.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/install/ostrel.pc.in ${CMAKE_CURRENT_BINARY_DIR}/ostrel.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ostrel.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT ostrel)

set(OSTREL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Ostrel)
install(EXPORT OstrelTargets NAMESPACE Ostrel:: DESTINATION ${OSTREL_CMAKE_DIR} COMPONENT ostrel)
configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/install/OstrelConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/OstrelConfig.cmake INSTALL_DESTINATION ${OSTREL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OstrelConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OstrelConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/OstrelConfigVersion.cmake
  DESTINATION ${OSTREL_CMAKE_DIR} COMPONENT ostrel)

# The udev rules name the catalogue's product ids, so they are made from it at build
# time. udev reads rules from <prefix>/lib/udev/rules.d only for the /usr prefix; the
# file's header says what to do otherwise.
add_executable(ostrel_udev_rules install/udev_rules_main.cpp)
target_link_libraries(ostrel_udev_rules PRIVATE ostrel_catalogue)
ostrel_project_warnings(ostrel_udev_rules)
set(_ostrel_rules ${CMAKE_CURRENT_BINARY_DIR}/70-ostrel-cameras.rules)
add_custom_command(OUTPUT ${_ostrel_rules}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
    $<TARGET_FILE:ostrel_udev_rules> ${CMAKE_CURRENT_SOURCE_DIR}/install/70-ostrel-cameras.rules.in ${_ostrel_rules}
  DEPENDS ostrel_udev_rules ${CMAKE_CURRENT_SOURCE_DIR}/install/70-ostrel-cameras.rules.in
  COMMENT "Writing the udev rules of the catalogue's cameras" VERBATIM)
add_custom_target(ostrel_udev_rules_file ALL DEPENDS ${_ostrel_rules})
install(FILES ${_ostrel_rules} DESTINATION lib/udev/rules.d COMPONENT ostrel)

# Installs into a temporary prefix and builds a C program against it through
# pkg-config and through the CMake package, with this build's sanitizer flags.
string(REPLACE ";" "," _ostrel_install_san "${OSTREL_SANITIZE}")
add_test(NAME install_test COMMAND ${CMAKE_COMMAND}
  -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install_test.tmp
  -DLIBDIR=${CMAKE_INSTALL_LIBDIR} -DSANITIZE=${_ostrel_install_san} -DC_COMPILER=${CMAKE_C_COMPILER}
  -DPROGRAM=${CMAKE_CURRENT_SOURCE_DIR}/install/install_test.c
  -DSOVERSION=${PROJECT_VERSION_MAJOR}
  -P ${CMAKE_CURRENT_SOURCE_DIR}/install/install_test.cmake)
set_tests_properties(install_test PROPERTIES LABELS "ostrel-api;security" TIMEOUT 300
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
