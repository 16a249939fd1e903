list(APPEND TL_WIN32_SOURCES ${CMAKE_CURRENT_LIST_DIR}/flash_window.cpp ${CMAKE_CURRENT_LIST_DIR}/movie_download.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi_glyph_outlines.cpp ${CMAKE_CURRENT_LIST_DIR}/local_zone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_output.cpp)
