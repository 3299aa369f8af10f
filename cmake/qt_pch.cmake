# A precompiled header of the Qt headers most files include, for every library and
# test of the project that links Qt Widgets (checked through its link closure, after
# the whole project is configured; a Core-only target has not the include folders). A unity batch then parses Qt once per target instead of once
# per batch. Two hosts: the libraries' and the tests' (which adds GoogleTest and is
# compiled with the tests' flags). Compilers accept a precompiled header only with the
# same code-generation flags; clang takes it whatever macros a target adds, GCC
# silently parses the headers instead where they differ.
option(OSTREL_QT_PCH "Precompile the common Qt headers for the Qt-based targets (scripts/build turns it on)" OFF)

set(OSTREL_QT_PCH_HEADERS <QString> <QStringList> <QObject> <QPointer> <QEvent> <QTimer> <QUrl>
  <QFile> <QFileInfo> <QDir> <QSettings> <QCoreApplication> <QImage> <QPainter> <QKeyEvent>
  <QMouseEvent> <QApplication> <QWidget> <QDialog> <QLabel> <QPushButton> <QLineEdit>
  <QComboBox> <QCheckBox> <QSpinBox> <QMenu> <QAction> <QToolButton> <QVBoxLayout>
  <QDialogButtonBox> <QStyle>)

# Whether <target> links Qt Widgets, directly or through the libraries it links.
function(_ostrel_links_qt out target)
  get_property(_known GLOBAL PROPERTY _OSTREL_LINKS_QT_${target} SET)
  if(_known)
    get_property(_value GLOBAL PROPERTY _OSTREL_LINKS_QT_${target})
    set(${out} ${_value} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY _OSTREL_LINKS_QT_${target} FALSE)  # ends a cycle
  get_target_property(_type ${target} TYPE)
  set(_libs "")
  if(NOT _type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(_direct ${target} LINK_LIBRARIES)
    if(_direct)
      list(APPEND _libs ${_direct})
    endif()
  endif()
  get_target_property(_interface ${target} INTERFACE_LINK_LIBRARIES)
  if(_interface)
    list(APPEND _libs ${_interface})
  endif()
  set(_result FALSE)
  foreach(_lib IN LISTS _libs)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _lib "${_lib}")
    if(_lib STREQUAL "Qt6::Widgets")
      set(_result TRUE)
      break()
    endif()
    if(TARGET ${_lib} AND NOT _lib MATCHES "::")
      _ostrel_links_qt(_sub ${_lib})
      if(_sub)
        set(_result TRUE)
        break()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY _OSTREL_LINKS_QT_${target} ${_result})
  set(${out} ${_result} PARENT_SCOPE)
endfunction()

# Called once, at the end of the top-level CMakeLists.txt.
function(ostrel_apply_qt_pch)
  if(NOT OSTREL_QT_PCH)
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_library(ostrel_qt_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
  target_link_libraries(ostrel_qt_pch PRIVATE Qt6::Widgets)
  target_precompile_headers(ostrel_qt_pch PRIVATE ${OSTREL_QT_PCH_HEADERS})
  ostrel_project_warnings(ostrel_qt_pch)
  if(OSTREL_TEST_PCH)
    add_library(ostrel_qt_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
    target_link_libraries(ostrel_qt_test_pch PRIVATE Qt6::Widgets GTest::gtest)
    target_compile_options(ostrel_qt_test_pch PRIVATE -fPIC ${OSTREL_TEST_COMPILE_FLAGS})
    target_compile_definitions(ostrel_qt_test_pch PRIVATE ${OSTREL_TEST_DEFINITIONS})
    target_precompile_headers(ostrel_qt_test_pch PRIVATE <gtest/gtest.h> ${PROJECT_SOURCE_DIR}/cmake/testing/test_paths.h
      ${OSTREL_QT_PCH_HEADERS})
    ostrel_project_warnings(ostrel_qt_test_pch)
  endif()
  get_property(_targets GLOBAL PROPERTY OSTREL_PROJECT_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    get_target_property(_pch ${_target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
       OR _target MATCHES "^ostrel_(qt_)?(test_)?pch$")
      continue()
    endif()
    # Fuzz entries compile with the fuzzer's own flags, which the header lacks.
    get_target_property(_options ${_target} COMPILE_OPTIONS)
    if("-fsanitize=fuzzer" IN_LIST _options)
      continue()
    endif()
    _ostrel_links_qt(_qt ${_target})
    if(NOT _qt)
      continue()
    endif()
    if(_pch STREQUAL "ostrel_test_pch")
      set_target_properties(${_target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ostrel_qt_test_pch)
      add_dependencies(${_target} ostrel_qt_test_pch)
    elseif(NOT _pch)
      target_precompile_headers(${_target} REUSE_FROM ostrel_qt_pch)
    endif()
  endforeach()
endfunction()
