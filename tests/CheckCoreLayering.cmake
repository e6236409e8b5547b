# Fails when a core source (anything outside a ui/ folder, tests and bench) includes a Qt header.
file(GLOB_RECURSE _sources
  ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp
  ${SOURCE_DIR}/common/*.h ${SOURCE_DIR}/common/*.cpp
  ${SOURCE_DIR}/diagram/*.h ${SOURCE_DIR}/diagram/*.cpp
  ${SOURCE_DIR}/buslink/*.h ${SOURCE_DIR}/buslink/*.cpp
  ${SOURCE_DIR}/automation/*.h ${SOURCE_DIR}/automation/*.cpp
  ${SOURCE_DIR}/opsdesk/*.h ${SOURCE_DIR}/opsdesk/*.cpp
  ${SOURCE_DIR}/simulator/*.h ${SOURCE_DIR}/simulator/*.cpp
  ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp)
set(_bad "")
foreach(_f ${_sources})
  if(_f MATCHES "/ui/" OR _f MATCHES "/tests/" OR _f MATCHES "/bench/" OR _f MATCHES "/main.cpp$")
    continue()
  endif()
  file(STRINGS ${_f} _hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Q[A-Za-z]")
  if(_hits)
    list(APPEND _bad ${_f})
  endif()
endforeach()
if(_bad)
  message(FATAL_ERROR "Core files include Qt headers:\n${_bad}")
endif()
message(STATUS "core layering ok")
