# SPDX-License-Identifier: MIT
# Run by cmake --install before anything is copied: notes in CARTELLE_FATTE
# (a file) the folders under the prefix that do not exist yet among
# CARTELLE_NOSTRE (relative, each with its parents), so that the uninstall
# target takes away the folders the install made and no others. Folders
# noted by an earlier install stay noted while they exist.
set(radice "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(fatte "")
if(EXISTS "${CARTELLE_FATTE}")
  file(STRINGS "${CARTELLE_FATTE}" prima)
  foreach(cartella IN LISTS prima)
    if(IS_DIRECTORY "${cartella}")
      list(APPEND fatte "${cartella}")
    endif()
  endforeach()
endif()
set(candidate "${radice}")
foreach(relativa IN LISTS CARTELLE_NOSTRE)
  set(percorso "${radice}")
  string(REPLACE "/" ";" parti "${relativa}")
  foreach(parte IN LISTS parti)
    string(APPEND percorso "/${parte}")
    list(APPEND candidate "${percorso}")
  endforeach()
endforeach()
foreach(cartella IN LISTS candidate)
  if(NOT EXISTS "${cartella}")
    list(APPEND fatte "${cartella}")
  endif()
endforeach()
list(REMOVE_DUPLICATES fatte)
list(JOIN fatte "\n" testo)
file(WRITE "${CARTELLE_FATTE}" "${testo}\n")
