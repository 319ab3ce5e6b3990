# SPDX-License-Identifier: MIT
# What wixl 0.101 leaves out of the MSI package, put in with msitools:
#   cmake -DMSI=package.msi -DVERSIONE=X.Y.Z -P cmake/script/ritocchimsi.cmake
# - a package of the same version replaces the installed one (wixl ignores
#   AllowSameVersionUpgrades): the upgrade row's maximum version becomes
#   inclusive (msidbUpgradeAttributesVersionMaxInclusive, 512);
# - the summary's language is Italian, as ProductLanguage (wixl always
#   writes x64;1033). msibuild -s keeps the package code given to it;
# - the database's code page is declared, 1252 as the source's Codepage
#   (wixl leaves it 0, neutral), so that «più» reads right on every Windows.
cmake_minimum_required(VERSION 3.20) # empty fields stay list elements
find_program(MSIINFO msiinfo REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
get_filename_component(cartella ${MSI} DIRECTORY)

execute_process(COMMAND ${MSIINFO} export ${MSI} Upgrade OUTPUT_VARIABLE tabella
                COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\r\n" "\n" tabella "${tabella}")
string(REGEX REPLACE "\n$" "" tabella "${tabella}")
string(REPLACE "\n" ";" righe "${tabella}")
set(nuova "")
set(numero 0)
foreach(riga IN LISTS righe)
  math(EXPR numero "${numero} + 1")
  if(numero GREATER 3)
    # UpgradeCode, VersionMin, VersionMax, Language, Attributes, Remove, ActionProperty
    string(REPLACE "\t" ";" campi "${riga}")
    list(GET campi 2 massima)
    list(GET campi 4 attributi)
    if(NOT massima STREQUAL "")
      math(EXPR attributi "${attributi} | 512")
      list(REMOVE_AT campi 4)
      list(INSERT campi 4 ${attributi})
    endif()
    string(REPLACE ";" "\t" riga "${campi}")
  endif()
  string(APPEND nuova "${riga}\r\n")
endforeach()
file(WRITE ${cartella}/Upgrade.idt "${nuova}")
execute_process(COMMAND ${MSIBUILD} ${MSI} -i ${cartella}/Upgrade.idt COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${cartella}/Upgrade.idt)

execute_process(COMMAND ${MSIINFO} suminfo ${MSI} OUTPUT_VARIABLE sommario COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "Revision number \\(UUID\\): ({[0-9A-Fa-f-]+})" trovato "${sommario}")
if(NOT trovato)
  message(FATAL_ERROR "nessun codice di pacchetto in ${MSI}")
endif()
execute_process(COMMAND ${MSIBUILD} ${MSI} -s "controllodati ${VERSIONE}" "gli autori di controllodati"
                        "x64;1040" ${CMAKE_MATCH_1} COMMAND_ERROR_IS_FATAL ANY)

file(WRITE ${cartella}/_ForceCodepage.idt "\r\n\r\n1252\t_ForceCodepage\r\n")
execute_process(COMMAND ${MSIBUILD} ${MSI} -i ${cartella}/_ForceCodepage.idt COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${cartella}/_ForceCodepage.idt)
