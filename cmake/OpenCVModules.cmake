# Debian's per-module OpenCV development packages ship no CMake package file, so each
# module found on the system becomes an imported target opencv::<module>.
find_path(OSTREL_OPENCV_INCLUDE opencv2/core.hpp PATH_SUFFIXES opencv4)
foreach(_m core imgproc imgcodecs photo stitching features2d calib3d flann video)
  find_library(OSTREL_OPENCV_${_m} opencv_${_m})
  if(OSTREL_OPENCV_INCLUDE AND OSTREL_OPENCV_${_m} AND NOT TARGET opencv::${_m})
    add_library(opencv::${_m} UNKNOWN IMPORTED)
    set_target_properties(opencv::${_m} PROPERTIES
      IMPORTED_LOCATION ${OSTREL_OPENCV_${_m}}
      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${OSTREL_OPENCV_INCLUDE}
      INTERFACE_INCLUDE_DIRECTORIES ${OSTREL_OPENCV_INCLUDE})
  endif()
endforeach()
