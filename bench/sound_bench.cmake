# The player's processor time while playing a music video with its sound, against the time of
# decoding its soundtrack alone, and against the movie's own length. A benchmark, not a test:
# run build/native/sound_bench [movie]. Built optimised and without the sanitizers.
find_package(ZLIB)
if(ZLIB_FOUND)
  file(GLOB TL_SOUND_BENCH_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/swf/format/*.cpp ${CMAKE_SOURCE_DIR}/src/swf/player/*.cpp
    ${CMAKE_SOURCE_DIR}/src/swf/render/*.cpp ${CMAKE_SOURCE_DIR}/src/swf/sound/*.cpp
    ${CMAKE_SOURCE_DIR}/src/swf/codec/*.cpp ${CMAKE_SOURCE_DIR}/src/base/file_io.cpp
    ${CMAKE_SOURCE_DIR}/src/base/text.cpp)
  add_executable(sound_bench ${CMAKE_CURRENT_LIST_DIR}/sound_bench.cpp ${TL_SOUND_BENCH_SOURCES})
  target_include_directories(sound_bench PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(sound_bench PRIVATE ZLIB::ZLIB tl_jpeg)
  target_compile_definitions(sound_bench PRIVATE TL_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus")
  set_property(TARGET sound_bench PROPERTY COMPILE_OPTIONS -O2 -g -Wall -Wextra)
  set_property(TARGET sound_bench PROPERTY LINK_OPTIONS "")
endif()
