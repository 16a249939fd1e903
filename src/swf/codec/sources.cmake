list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gif_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lossless_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_decoder.cpp)
