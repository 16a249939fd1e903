list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/drop_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playlist_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playlist_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sequential.cpp)
list(APPEND TL_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/locale_comparison.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playlist_list_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playlist_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sequential_play.cpp)
