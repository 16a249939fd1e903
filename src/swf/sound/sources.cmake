list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sound_decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sinc_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_mixer.cpp)
