# The rasterizer's time to draw representative frames over cairo's time for the same paths.
# A benchmark, not a test: run build/<tree>/render_bench. Built optimised and without the
# sanitizers of the rest of the native tree, since it measures speed.
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(BENCH_CAIRO IMPORTED_TARGET cairo)
endif()
if(BENCH_CAIRO_FOUND)
  file(GLOB TL_RENDER_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/swf/render/*.cpp)
  add_executable(render_bench ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp ${TL_RENDER_BENCH_SOURCES})
  target_include_directories(render_bench PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(render_bench PRIVATE PkgConfig::BENCH_CAIRO)
  set_property(TARGET render_bench PROPERTY COMPILE_OPTIONS -O2 -g -Wall -Wextra)
  set_property(TARGET render_bench PROPERTY LINK_OPTIONS "")
endif()
