# SPDX-License-Identifier: MIT
# Draws the Linux icons from the artwork of the Windows icon: 16 pixels from
# its 16-pixel drawing, every other size from the SVG drawn on its 32-pixel
# grid; and the web page's icons, 192 and 512 pixels, each also for masks of
# any shape (the drawing at 70 per cent in the middle of a full square of its
# background). Run by hand when the artwork changes (rsvg-convert, ImageMagick):
#   cmake -P cmake/script/icone.cmake [-DDESTINAZIONE=folder] [-DDESTINAZIONEWEB=folder]
# (linux/icone and web/icone by default). CI draws them again and compares
# them with the ones kept.
get_filename_component(radice ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
include(${radice}/cmake/moduli/misureicone.cmake)
if(NOT DESTINAZIONE)
  set(DESTINAZIONE ${radice}/linux/icone)
endif()
if(NOT DESTINAZIONEWEB)
  set(DESTINAZIONEWEB ${radice}/web/icone)
endif()
find_program(RSVG rsvg-convert REQUIRED)
find_program(CONVERT NAMES convert-im6.q16 magick convert REQUIRED)
file(MAKE_DIRECTORY ${DESTINAZIONE} ${DESTINAZIONEWEB})
execute_process(COMMAND ${CONVERT} ${radice}/windows/icona-16.xpm -strip PNG32:${DESTINAZIONE}/16.png
                COMMAND_ERROR_IS_FATAL ANY)
set(disegnate ${MISUREICONE})
list(REMOVE_ITEM disegnate 16)
foreach(misura ${disegnate})
  execute_process(COMMAND ${RSVG} -w ${misura} -h ${misura} -o ${DESTINAZIONE}/${misura}.png
                          ${radice}/linux/icone/controllodati.svg COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(misura 192 512)
  math(EXPR dentro "${misura} * 7 / 10")
  execute_process(COMMAND ${RSVG} -w ${misura} -h ${misura} -o ${DESTINAZIONEWEB}/${misura}.png
                          ${radice}/linux/icone/controllodati.svg COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${RSVG} -w ${dentro} -h ${dentro} -o ${DESTINAZIONEWEB}/disegno.png
                          ${radice}/linux/icone/controllodati.svg COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CONVERT} -size ${misura}x${misura} "xc:#1F3A5F" ${DESTINAZIONEWEB}/disegno.png
                          -gravity center -composite -strip PNG32:${DESTINAZIONEWEB}/adattabile-${misura}.png
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(REMOVE ${DESTINAZIONEWEB}/disegno.png)
