list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gradient_ramp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/volume_wedge.cpp)
