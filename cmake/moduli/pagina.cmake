# SPDX-License-Identifier: MIT
# The web page: the program as WebAssembly, embedded in its script, with the
# terminal emulator and the page, in pagina/ of the build folder; CPack
# makes a ZIP of that folder. xterm.js comes from npm (web/package-lock.json).
set(pagina ${CMAKE_CURRENT_BINARY_DIR}/pagina)
set(web ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(xterm ${web}/node_modules/@xterm/xterm)
if(NOT EXISTS ${xterm}/lib/xterm.js)
  find_program(NPM npm REQUIRED)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PUPPETEER_SKIP_DOWNLOAD=1
                          ${NPM} ci --no-audit --no-fund
                  WORKING_DIRECTORY ${web} RESULT_VARIABLE esito)
  if(NOT esito EQUAL 0)
    message(FATAL_ERROR "npm ci in web/ non riuscito")
  endif()
endif()

# Reads await the page's keys (Asyncify); each run is a new instance, whose
# main the page calls and awaits, so that it learns how the run ended. The
# wasm goes into a script of its own (a page opened from file:// may not
# fetch a file), which the page compiles once for all its runs.
# The module's script goes into the page's one script (below), among the
# target's own build files.
set(modulo ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/pagina.dir)
set_target_properties(controllodati PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${modulo} SUFFIX .js)
target_link_options(controllodati PRIVATE -sASYNCIFY -sMODULARIZE=1
  -sEXPORT_NAME=avviacontrollodati -sENVIRONMENT=web -sEXIT_RUNTIME=1
  -sEXPORTED_RUNTIME_METHODS=ccall)
find_program(NODE node REQUIRED)
# (Linked again when the script that embeds it changes.)
set_property(TARGET controllodati APPEND PROPERTY LINK_DEPENDS ${web}/incorpora.js)
add_custom_command(TARGET controllodati POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${pagina}
  COMMAND ${NODE} ${web}/incorpora.js ${modulo}/controllodati.wasm ${pagina}/controllodati-wasm.js
  BYPRODUCTS ${pagina}/controllodati-wasm.js VERBATIM)

# The page's scripts, in the order the page loads them: the program,
# embedded, first, so that it compiles while the rest loads; the terminal
# emulator; then pagina.js, which is the page's own parts joined in one
# script, each giving one global to those after it, the program's module
# and last the glue (web/pagina.js).
set(parti riga.js pronti.js coda.js disciplina.js tasti.js entrata.js caratteri.js memoria.js
          misura.js adattamento.js annunci.js terminale.js comandi.js programma.js)
list(TRANSFORM parti PREPEND ${web}/)
add_custom_command(OUTPUT ${pagina}/pagina.js
  COMMAND ${NODE} ${web}/unisci.js ${pagina}/pagina.js ${parti} ${modulo}/controllodati.js ${web}/pagina.js
  DEPENDS ${parti} ${web}/pagina.js ${web}/unisci.js controllodati VERBATIM)
set(SCRIPT "")
foreach(script controllodati-wasm.js xterm.js pagina.js)
  string(APPEND SCRIPT "<script src=\"${script}\"></script>\n")
endforeach()
string(STRIP "${SCRIPT}" SCRIPT)
# The page as written, before its fingerprint: among the target's own build
# files, where nobody copying the build folder takes it for the page.
set(modello ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/pagina.dir/index.html)
configure_file(${web}/index.html.in ${modello} @ONLY)
set(copiati ${pagina}/pagina.js)
# What the page uses: its scripts, and every file copied but the licences
# and the LEGGIMI for teachers.
set(usati controllodati-wasm.js pagina.js)
set(icone icone/192.png icone/512.png icone/adattabile-192.png icone/adattabile-512.png)
set(coppie stile.css:${web}/stile.css xterm.js:${xterm}/lib/xterm.js
           xterm.css:${xterm}/css/xterm.css LICENSE:${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
           LICENSE.xterm:${xterm}/LICENSE LEGGIMI.txt:${web}/LEGGIMI.txt
           manifest.webmanifest:${web}/manifest.webmanifest.in)
foreach(file ${icone})
  list(APPEND coppie ${file}:${web}/${file})
endforeach()
foreach(coppia ${coppie})
  string(REPLACE ":" ";" coppia ${coppia})
  list(GET coppia 0 nome)
  list(GET coppia 1 origine)
  add_custom_command(OUTPUT ${pagina}/${nome}
    COMMAND ${CMAKE_COMMAND} -E copy ${origine} ${pagina}/${nome}
    DEPENDS ${origine} VERBATIM)
  list(APPEND copiati ${pagina}/${nome})
  if(NOT nome MATCHES "^(LICENSE|LEGGIMI)")
    list(APPEND usati ${nome})
  endif()
endforeach()

# The release's fingerprint on the page and its service worker, from every
# file the page uses.
add_custom_command(OUTPUT ${pagina}/index.html ${pagina}/servizio.js
  COMMAND ${NODE} ${web}/rilascio.js ${modello} ${web}/servizio.js
          ${pagina} ${usati}
  DEPENDS ${copiati} controllodati ${web}/rilascio.js ${web}/servizio.js
          ${modello} VERBATIM)
add_custom_target(pagina ALL DEPENDS ${copiati} ${pagina}/index.html ${pagina}/servizio.js)

install(DIRECTORY ${pagina}/ DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME web)
