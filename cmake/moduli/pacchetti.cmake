# SPDX-License-Identifier: MIT
# What every package says of itself; each platform's module adds its own
# generators, and cmake/script/pergeneratore.cmake what differs between them.
set(CPACK_PACKAGE_NAME controllodati)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "gli autori di controllodati")
set(CPACK_PACKAGE_CONTACT "Manutentori di controllodati <manutentori@controllodati.invalid>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "controlla che i dati inseriti non superino un campo di 10 caratteri")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/script/pergeneratore.cmake)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/build[^/]*/" "/\\\\.git/" "/\\\\.git$" "/\\\\.cache/"
                               "/web/node_modules/")
