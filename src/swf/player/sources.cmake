list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/bitmap_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bitmap_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clip_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dictionary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/soundtrack_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline_instance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view.cpp)
