# SPDX-License-Identifier: MIT
# The program: the console (the part every platform shares, then the
# platform's own), the checks, and the main loop, each a room of src/ that
# uses only those below it.
add_library(console STATIC src/console/console.cpp src/console/comune.cpp
                           src/console/piattaforma.cpp src/console/decodifica.cpp)
target_include_directories(console PUBLIC src/console)
if(WIN32)
  target_sources(console PRIVATE src/console/windows.cpp)
  target_compile_definitions(console PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
  target_link_libraries(console PRIVATE shell32)
elseif(EMSCRIPTEN)
  target_sources(console PRIVATE src/console/web.cpp)
else()
  target_sources(console PRIVATE src/console/posix.cpp src/console/terminfo.cpp)
  find_path(TERMINFO_INCLUDE term.h)
  find_library(TERMINFO_LIBRARY NAMES tinfo ncurses)
  if(NOT TERMINFO_INCLUDE OR NOT TERMINFO_LIBRARY)
    message(FATAL_ERROR "Manca terminfo (term.h e libtinfo): installa libncurses-dev "
                        "(Debian, Ubuntu: apt-get install libncurses-dev; Fedora: dnf install ncurses-devel)")
  endif()
  target_include_directories(console PRIVATE ${TERMINFO_INCLUDE})
  target_link_libraries(console PRIVATE ${TERMINFO_LIBRARY})
endif()

add_library(checks STATIC src/checks/checks.cpp)
target_include_directories(checks PUBLIC src/checks)
target_link_libraries(checks PUBLIC console)

add_executable(controllodati src/main/main.cpp)
target_link_libraries(controllodati PRIVATE checks console)
target_compile_definitions(controllodati PRIVATE
  CONTROLLODATI_VERSIONE="${PROJECT_VERSION}")
