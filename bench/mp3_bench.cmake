# MP3 decoding time of our decoder over libmpg123's on the same streams (a ratio).
# A benchmark, not a test: run build/release/mp3_bench [corpus dir]. It compiles the decoder's
# sources itself, optimised and unsanitised, so that they are measured as the program builds them.
find_library(MPG123_BENCH_LIB mpg123)
if(MPG123_BENCH_LIB)
  file(GLOB TL_MP3_BENCH_SOURCES ${CMAKE_SOURCE_DIR}/src/swf/codec/mp3_*.cpp)
  add_executable(mp3_bench ${CMAKE_CURRENT_LIST_DIR}/mp3_bench.cpp ${TL_MP3_BENCH_SOURCES})
  target_include_directories(mp3_bench PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(mp3_bench PRIVATE -fno-sanitize=all -O2)
  target_link_options(mp3_bench PRIVATE -fno-sanitize=all)
  target_link_libraries(mp3_bench PRIVATE ${MPG123_BENCH_LIB})
  target_compile_definitions(mp3_bench PRIVATE
    TL_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus"
    TL_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
endif()
