list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gif_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lossless_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/adpcm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mp3_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mp3_frame_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mp3_huffman.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mp3_huffman_books.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mp3_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mp3_synthesis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mp3_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pcm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_format.cpp)
