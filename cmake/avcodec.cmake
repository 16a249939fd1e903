# A minimal libavcodec (with libavutil) as the target tl_avcodec: the video decoders and
# Nellymoser. Natively: Debian's libavcodec-dev. For Windows: Debian's source package of the same
# version, cross-built once per build tree into deps/ by scripts/build-ffmpeg-mingw.sh
# (scripts/build.sh runs it first; this is the fallback for a tree configured by hand) with only
# the decoders the player uses, and linked statically.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(TL_FFMPEG_PREFIX ${CMAKE_BINARY_DIR}/deps/ffmpeg)
  if(NOT EXISTS ${TL_FFMPEG_PREFIX}/lib/libavcodec.a OR NOT EXISTS ${TL_FFMPEG_PREFIX}/options)
    execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-ffmpeg-mingw.sh ${CMAKE_BINARY_DIR}/deps
                    RESULT_VARIABLE tl_ffmpeg_status)
    if(NOT tl_ffmpeg_status EQUAL 0)
      message(FATAL_ERROR "cross-building libavcodec failed (see ${CMAKE_BINARY_DIR}/deps)")
    endif()
  endif()
  add_library(tl_avutil STATIC IMPORTED)
  set_target_properties(tl_avutil PROPERTIES
    IMPORTED_LOCATION ${TL_FFMPEG_PREFIX}/lib/libavutil.a
    INTERFACE_INCLUDE_DIRECTORIES ${TL_FFMPEG_PREFIX}/include
    INTERFACE_LINK_LIBRARIES "user32")
  add_library(tl_avcodec STATIC IMPORTED)
  set_target_properties(tl_avcodec PROPERTIES
    IMPORTED_LOCATION ${TL_FFMPEG_PREFIX}/lib/libavcodec.a
    INTERFACE_INCLUDE_DIRECTORIES ${TL_FFMPEG_PREFIX}/include
    INTERFACE_LINK_LIBRARIES "tl_avutil;ZLIB::ZLIB;ole32;user32")
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TL_AVCODEC REQUIRED IMPORTED_TARGET libavcodec libavutil)
  add_library(tl_avcodec INTERFACE IMPORTED)
  target_link_libraries(tl_avcodec INTERFACE PkgConfig::TL_AVCODEC)
endif()
