# SPDX-License-Identifier: MIT
# Linux: what cmake --install lays out (the program, its menu entry, icons
# and AppStream metadata, the manual, the licence and the news), the
# uninstall target, and the .deb and .rpm packages by CPack components.
include(GNUInstallDirs)
include(novita)
include(misureicone)
configure_file(doc/controllodati.1.in controllodati.1 @ONLY)

# The changelogs of the packages, from NEWS, written when they change.
foreach(registro changelog:NOVITA_DEBIAN changelog.rpm:NOVITA_RPM)
  string(REPLACE ":" ";" registro ${registro})
  list(GET registro 0 nome)
  list(GET registro 1 variabile)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${nome}.nuovo "${${variabile}}")
  configure_file(${CMAKE_CURRENT_BINARY_DIR}/${nome}.nuovo ${nome} COPYONLY)
endforeach()

function(comprimi origine)
  get_filename_component(nome ${origine} NAME)
  add_custom_command(OUTPUT ${nome}.gz
    COMMAND ${CMAKE_COMMAND} -DIN=${origine} -DOUT=${nome}.gz
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/script/comprimi.cmake
    DEPENDS ${origine} VERBATIM)
endfunction()
comprimi(${CMAKE_CURRENT_BINARY_DIR}/controllodati.1)
comprimi(${CMAKE_CURRENT_BINARY_DIR}/changelog)
add_custom_target(documenti ALL DEPENDS controllodati.1.gz changelog.gz)

# The folders an install makes, noted before anything is copied, for
# cmake --build build --target uninstall (which removes the files of the
# last install, then those folders once empty).
set(icone ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
set(nostre ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR}/applications
           ${CMAKE_INSTALL_DATADIR}/metainfo ${icone}/scalable/apps
           ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_DOCDIR})
foreach(misura ${MISUREICONE})
  list(APPEND nostre ${icone}/${misura}x${misura}/apps)
endforeach()
set(fatte ${CMAKE_CURRENT_BINARY_DIR}/install_cartelle.txt)
install(CODE "set(CARTELLE_NOSTRE \"${nostre}\")\nset(CARTELLE_FATTE \"${fatte}\")")
install(SCRIPT cmake/script/cartelle.cmake)
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFESTO=${CMAKE_CURRENT_BINARY_DIR}/install_manifest.txt
          -DCARTELLE_FATTE=${fatte} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/script/disinstalla.cmake
  VERBATIM)

# Every installation: the program, its entry in the application menus, its
# icons and the metadata that software centres read.
install(TARGETS controllodati RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programma)
# A stripped program still carries the compiler's .comment: not needed.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/controllodati\")
  endif()" COMPONENT programma)
set(IDAPPSTREAM invalid.controllodati.controllodati)
configure_file(linux/controllodati.metainfo.xml.in ${IDAPPSTREAM}.metainfo.xml @ONLY)
install(FILES linux/controllodati.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT programma)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${IDAPPSTREAM}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT programma)
install(FILES linux/icone/controllodati.svg DESTINATION ${icone}/scalable/apps COMPONENT programma)
foreach(misura ${MISUREICONE})
  install(FILES linux/icone/${misura}.png DESTINATION ${icone}/${misura}x${misura}/apps
          RENAME controllodati.png COMPONENT programma)
endforeach()

# cmake --install: the manual as it is (compressing it is the packager's
# choice), the licence and the news as plain files.
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/controllodati.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT documenti)
install(FILES LICENSE NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documenti)

# The Debian package: manual and changelog compressed, the licence in the
# DEP-5 copyright file. The RPM: the compressed manual, the licence and
# the news, marked as such. Only CPack installs these.
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/controllodati.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES doc/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/controllodati.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT rpm EXCLUDE_FROM_ALL)
install(FILES LICENSE NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT rpm EXCLUDE_FROM_ALL)
# One package of the components cmake/script/pergeneratore.cmake names for each.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_PACKAGE_DESCRIPTION
    "Un piccolo programma a menu per il terminale. Il controllo su una stringa
di numeri interi segnala ogni carattere che non è una cifra, il controllo su
una parola segnala il primo carattere che non è una lettera. Una risposta più
lunga di 10 caratteri viene rifiutata e richiesta di nuovo.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The program's files as in the .deb, the documents as RPM marks them;
# requirements found by rpmbuild.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_SUMMARY
    "Controlla che i dati inseriti non superino un campo di 10 caratteri")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
set(CPACK_RPM_PACKAGE_URL "https://controllodati.invalid/")
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_CURRENT_BINARY_DIR}/changelog.rpm)
# Folders that the system's packages own.
set(cartelle /usr/${CMAKE_INSTALL_MANDIR} /usr/${CMAKE_INSTALL_MANDIR}/man1
    /usr/share/applications /usr/share/metainfo /usr/share/icons /usr/share/icons/hicolor
    /usr/share/icons/hicolor/scalable /usr/share/icons/hicolor/scalable/apps)
foreach(misura ${MISUREICONE})
  list(APPEND cartelle /usr/share/icons/hicolor/${misura}x${misura}
       /usr/share/icons/hicolor/${misura}x${misura}/apps)
endforeach()
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION ${cartelle})
set(CPACK_RPM_USER_FILELIST "%license /usr/${CMAKE_INSTALL_DOCDIR}/LICENSE"
                            "%doc /usr/${CMAKE_INSTALL_DOCDIR}/NEWS")
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_PACKAGE_CONTACT}
%define _build_id_links none")
