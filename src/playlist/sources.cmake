list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/playlist_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sequential.cpp)
