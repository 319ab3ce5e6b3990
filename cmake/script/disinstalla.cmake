# SPDX-License-Identifier: MIT
# The uninstall target: removes what the last cmake --install copied
# (MANIFESTO, its install_manifest.txt), then the folders it made (noted in
# CARTELLE_FATTE by cartelle.cmake) once they are empty, deepest first.
#   cmake -DMANIFESTO=... -DCARTELLE_FATTE=... -P cmake/script/disinstalla.cmake
if(NOT EXISTS "${MANIFESTO}")
  message(FATAL_ERROR "Nessuna installazione da togliere: manca ${MANIFESTO}")
endif()
file(STRINGS "${MANIFESTO}" file)
foreach(nome IN LISTS file)
  if(EXISTS "${nome}" OR IS_SYMLINK "${nome}")
    message(STATUS "Tolto: ${nome}")
    file(REMOVE "${nome}")
  endif()
endforeach()
if(EXISTS "${CARTELLE_FATTE}")
  file(STRINGS "${CARTELLE_FATTE}" cartelle)
  # Deepest first: a longer path is never the parent of a shorter one.
  list(SORT cartelle ORDER DESCENDING)
  foreach(cartella IN LISTS cartelle)
    file(GLOB dentro LIST_DIRECTORIES true "${cartella}/*" "${cartella}/.*")
    if(IS_DIRECTORY "${cartella}" AND NOT dentro)
      message(STATUS "Tolta la cartella: ${cartella}")
      file(REMOVE_RECURSE "${cartella}")
    endif()
  endforeach()
  file(REMOVE "${CARTELLE_FATTE}")
endif()
file(REMOVE "${MANIFESTO}")
