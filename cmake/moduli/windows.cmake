# SPDX-License-Identifier: MIT
# What the Windows program carries and how it is installed: version
# information, icon and manifest in the .exe; a ZIP; a Start menu entry from
# the NSIS installer; an MSI package (cmake --build build-windows --target msi).

# The program, README and licence side by side: no usr/ on Windows.
install(TARGETS controllodati RUNTIME DESTINATION .)
install(FILES README.md LICENSE DESTINATION .)
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_INSTALL_DIRECTORY controllodati)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# A 64-bit installer: NSIS builds a 32-bit one unless told otherwise.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_DISPLAY_NAME controllodati)
set(CPACK_NSIS_PACKAGE_NAME controllodati)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

enable_language(RC)
set(risorse ${CMAKE_CURRENT_SOURCE_DIR}/windows)

# The icon, from the two pixel drawings kept as text: 16, 32 and 48 pixels.
find_program(CONVERT NAMES convert-im6.q16 magick convert REQUIRED) # ImageMagick
set(ICONA ${CMAKE_CURRENT_BINARY_DIR}/controllodati.ico)
add_custom_command(OUTPUT ${ICONA}
  COMMAND ${CONVERT} ${risorse}/icona-16.xpm ${risorse}/icona-32.xpm
          ( ${risorse}/icona-32.xpm -sample 48x48 ) ${ICONA}
  DEPENDS ${risorse}/icona-16.xpm ${risorse}/icona-32.xpm VERBATIM)
add_custom_target(icona DEPENDS ${ICONA})

string(REPLACE "." "," VERSIONE_VIRGOLE "${PROJECT_VERSION},0")
set(VERSIONE_WINDOWS "${PROJECT_VERSION}.0")
set(MANIFESTO ${CMAKE_CURRENT_BINARY_DIR}/controllodati.manifest)
configure_file(${risorse}/controllodati.manifest ${MANIFESTO} @ONLY)
configure_file(${risorse}/controllodati.rc.in ${CMAKE_CURRENT_BINARY_DIR}/controllodati.rc @ONLY)
target_sources(controllodati PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/controllodati.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/controllodati.rc PROPERTIES
  OBJECT_DEPENDS "${ICONA};${MANIFESTO}")
add_dependencies(controllodati icona)

# NSIS: a Start menu entry, removed by the uninstaller; our icon.
set(CPACK_PACKAGE_EXECUTABLES controllodati controllodati)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MUI_ICON ${ICONA})
set(CPACK_NSIS_MUI_UNIICON ${ICONA})
set(CPACK_NSIS_INSTALLED_ICON_NAME controllodati.exe)
# One entry in Add/Remove programs whatever the version, so that a newer
# installer finds the older one and removes it first. The installer is our
# own template (cmake/nsis), which CPack finds on the module path.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY controllodati)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_SOURCE_DIR}/cmake/nsis)
# The MSI package's upgrade code, which the installer looks for.
file(STRINGS ${risorse}/controllodati.wxs riga REGEX "UpgradeCode=")
string(REGEX REPLACE ".*UpgradeCode=\"([^\"]+)\".*" "\\1" CPACK_NSIS_CODICE_MSI "${riga}")

# MSI: wixl takes its sources relative to where it runs, so they are laid
# out in one folder first.
find_program(WIXL wixl)
if(WIXL)
  set(cartellamsi ${CMAKE_CURRENT_BINARY_DIR}/msi)
  set(msi ${CMAKE_CURRENT_BINARY_DIR}/controllodati-${PROJECT_VERSION}-win64.msi)
  file(MAKE_DIRECTORY ${cartellamsi})
  add_custom_command(OUTPUT ${msi}
    COMMAND ${CMAKE_STRIP} -o ${cartellamsi}/controllodati.exe $<TARGET_FILE:controllodati>
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/README.md
            ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${ICONA} ${risorse}/controllodati.wxs ${cartellamsi}
    COMMAND ${WIXL} -a x64 -D Versione=${PROJECT_VERSION} -o ${msi} controllodati.wxs
    COMMAND ${CMAKE_COMMAND} -DMSI=${msi} -DVERSIONE=${PROJECT_VERSION}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/script/ritocchimsi.cmake
    WORKING_DIRECTORY ${cartellamsi}
    DEPENDS controllodati ${ICONA} ${risorse}/controllodati.wxs
            ${CMAKE_CURRENT_SOURCE_DIR}/cmake/script/ritocchimsi.cmake VERBATIM)
  add_custom_target(msi DEPENDS ${msi})
endif()
