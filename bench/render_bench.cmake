# The rasterizer's time to draw representative frames over cairo's time for the same paths, and
# a corpus movie drawn whole. A benchmark, not a test: run build/release/render_bench [movie.swf].
# Built optimised and without the sanitizers of the rest of the native tree, since it measures
# speed: the engine's sources are compiled into it rather than taken from the sanitized library.
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(BENCH_CAIRO IMPORTED_TARGET cairo)
endif()
if(BENCH_CAIRO_FOUND)
  set(TL_RENDER_BENCH_SOURCES ${TL_PORTABLE_SOURCES})
  list(FILTER TL_RENDER_BENCH_SOURCES INCLUDE REGEX "/src/swf/|/src/base/file_io.cpp$")
  add_executable(render_bench ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp ${CMAKE_SOURCE_DIR}/tools/swf_writer/swf_writer.cpp
                             ${TL_RENDER_BENCH_SOURCES})
  target_include_directories(render_bench PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tools)
  target_link_libraries(render_bench PRIVATE PkgConfig::BENCH_CAIRO ZLIB::ZLIB tl_jpeg tl_avcodec)
  target_compile_definitions(render_bench PRIVATE TL_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus")
  set_property(TARGET render_bench PROPERTY COMPILE_OPTIONS -O2 -g -Wall -Wextra -finput-charset=UTF-8 -fexec-charset=GB18030)
  set_property(TARGET render_bench PROPERTY LINK_OPTIONS "")
endif()
