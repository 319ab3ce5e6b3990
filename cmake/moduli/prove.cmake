# SPDX-License-Identifier: MIT
# The tests (tests/CMakeLists.txt: transcripts, pseudo-terminal, the fake
# platform, and the Windows, web and ARM builds' tests when their folders
# are given), and the decoder's fuzz target.

# The decoder's fuzz target, with clang's libFuzzer:
# CXX=clang++ cmake -S . -B build-fuzz -DCONTROLLODATI_FUZZ=ON -DBUILD_TESTING=OFF
option(CONTROLLODATI_FUZZ "Compila il bersaglio libFuzzer del decodificatore (clang)" OFF)
if(CONTROLLODATI_FUZZ)
  add_executable(decodifica_fuzz tests/decodifica_fuzz.cpp src/console/decodifica.cpp)
  target_include_directories(decodifica_fuzz PRIVATE src/console)
  target_compile_options(decodifica_fuzz PRIVATE -fsanitize=fuzzer,address,undefined
                                                 -fno-sanitize-recover=all)
  target_link_options(decodifica_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endif()

set(CONTROLLODATI_GOOGLETEST "" CACHE PATH "Sorgenti di GoogleTest, per i test della compilazione per Windows")
if(BUILD_TESTING AND NOT WIN32 AND NOT EMSCRIPTEN AND NOT CMAKE_CROSSCOMPILING)
  # The program builds without GoogleTest; its tests need it (CI checks
  # that they are all there).
  find_package(GTest QUIET)
  if(GTest_FOUND)
    add_subdirectory(tests)
  else()
    message(NOTICE "controllodati: GoogleTest non c'è, i test sono spenti "
                   "(per averli: apt-get install libgtest-dev, poi configura di nuovo)")
  endif()
elseif(BUILD_TESTING AND CONTROLLODATI_GOOGLETEST)
  # The decoder's table for a cross build too (Windows, arm64), from
  # GoogleTest's sources (-DCONTROLLODATI_GOOGLETEST=/usr/src/googletest);
  # the native build's tests run it under wine or qemu.
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${CONTROLLODATI_GOOGLETEST} googletest EXCLUDE_FROM_ALL)
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
  add_executable(decodifica_test tests/decodifica_test.cpp)
  target_link_libraries(decodifica_test PRIVATE console gtest_main)
endif()
