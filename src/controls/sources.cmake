list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gradient_ramp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/volume_wedge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spin_value.cpp)
list(APPEND TL_WIN32_SOURCES ${CMAKE_CURRENT_LIST_DIR}/GPanel.cpp ${CMAKE_CURRENT_LIST_DIR}/gpaintbox.cpp ${CMAKE_CURRENT_LIST_DIR}/ColorGrid.cpp)
