list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/playlist_editing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/adding_merge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cache_harvest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drop_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drop_effect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ie_cache_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playlist_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playlist_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sequential.cpp)
list(APPEND TL_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/editUnit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DropTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IECache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locale_comparison.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playlist_list_box.cpp)
