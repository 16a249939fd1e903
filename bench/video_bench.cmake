# Video decoding and conversion to the renderer's pixels, per frame, over libavcodec's own
# decoding of the same packets in the same run (a ratio). A benchmark, not a test: run
# build/native/video_bench [movie.swf]. Built optimised and without the sanitizers of the rest of
# the native tree, at the optimisation of the Windows program (Release, -O3): the engine's format
# and codec sources are compiled into it.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  return()
endif()
set(TL_VIDEO_BENCH_SOURCES ${TL_PORTABLE_SOURCES})
list(FILTER TL_VIDEO_BENCH_SOURCES INCLUDE REGEX "/src/swf/(format|codec|flv)/")
add_executable(video_bench ${CMAKE_CURRENT_LIST_DIR}/video_bench.cpp ${TL_VIDEO_BENCH_SOURCES})
target_include_directories(video_bench PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(video_bench PRIVATE tl_avcodec tl_jpeg ZLIB::ZLIB)
target_compile_definitions(video_bench PRIVATE TL_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus")
set_property(TARGET video_bench PROPERTY COMPILE_OPTIONS -O3 -g -Wall -Wextra -finput-charset=UTF-8 -fexec-charset=GB18030)
set_property(TARGET video_bench PROPERTY LINK_OPTIONS "")
