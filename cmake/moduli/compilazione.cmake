# SPDX-License-Identifier: MIT
# How every target is compiled: warnings (errors with CONTROLLODATI_WERROR,
# as in CI), the same program from any build folder, the sanitizers, and
# what a distribution's build flags add.
option(CONTROLLODATI_WERROR "Tratta gli avvisi come errori" OFF)
option(CONTROLLODATI_SANITIZE "Compila con AddressSanitizer e UndefinedBehaviorSanitizer" OFF)

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion)
if(CONTROLLODATI_WERROR)
  add_compile_options(-Werror)
endif()

# The same sources built in another folder give the same program.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)

if(CONTROLLODATI_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(CONTROLLODATI_SANITIZE)
elseif(NOT WIN32 AND NOT EMSCRIPTEN)
  # What a distribution's build flags add, in every build but Debug.
  include(CheckCXXCompilerFlag)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(rilascio $<NOT:$<CONFIG:Debug>>)
  add_compile_options($<${rilascio}:-fstack-protector-strong>
                      $<${rilascio}:-U_FORTIFY_SOURCE> $<${rilascio}:-D_FORTIFY_SOURCE=3>)
  foreach(opzione -fcf-protection -fstack-clash-protection)
    string(MAKE_C_IDENTIFIER "CONTROLLODATI${opzione}" accettata)
    check_cxx_compiler_flag(${opzione} ${accettata})
    if(${accettata})
      add_compile_options($<${rilascio}:${opzione}>)
    endif()
  endforeach()
  add_link_options($<${rilascio}:LINKER:-z,relro,-z,now>)
endif()
