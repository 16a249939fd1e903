# libjpeg-turbo as the imported target tl_jpeg. Natively: Debian's libjpeg62-turbo-dev. For
# Windows: Debian's source package of the same version, cross-built once per build tree into
# deps/ by scripts/build-libjpeg-mingw.sh (scripts/build.sh runs it first; this is the fallback
# for a tree configured by hand) and linked statically.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(TL_JPEG_PREFIX ${CMAKE_BINARY_DIR}/deps/libjpeg-turbo)
  if(NOT EXISTS ${TL_JPEG_PREFIX}/lib/libjpeg.a OR NOT EXISTS ${TL_JPEG_PREFIX}/cflags)
    execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-libjpeg-mingw.sh
                            ${CMAKE_BINARY_DIR}/deps
                    RESULT_VARIABLE tl_jpeg_status)
    if(NOT tl_jpeg_status EQUAL 0)
      message(FATAL_ERROR "cross-building libjpeg-turbo failed (see ${CMAKE_BINARY_DIR}/deps)")
    endif()
  endif()
  add_library(tl_jpeg STATIC IMPORTED)
  set_target_properties(tl_jpeg PROPERTIES
    IMPORTED_LOCATION ${TL_JPEG_PREFIX}/lib/libjpeg.a
    INTERFACE_INCLUDE_DIRECTORIES ${TL_JPEG_PREFIX}/include)
else()
  find_package(JPEG REQUIRED)
  add_library(tl_jpeg INTERFACE IMPORTED)
  target_link_libraries(tl_jpeg INTERFACE JPEG::JPEG)
endif()
