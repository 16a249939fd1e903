list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check_swf_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/container.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lzma_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie.cpp)
list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/place_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shape_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_tags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_tags.cpp)
list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/edit_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/html_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/morph_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_reader.cpp)
