# SPDX-License-Identifier: MIT
# cmake -DIN=file -DOUT=file.gz -P comprimi.cmake: gzip -9n, so the result
# holds neither the name nor the time of the file.
execute_process(COMMAND gzip -9nc "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE esito)
if(NOT esito EQUAL 0)
  message(FATAL_ERROR "gzip non riuscito su ${IN}")
endif()
