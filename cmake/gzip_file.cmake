# SPDX-License-Identifier: MIT
# Writes OUTPUT, INPUT compressed as gzip -9n does: no name and no time in
# the header, so that the same page always gives the same bytes.
# Run as: cmake -DGZIP=... -DINPUT=... -DOUTPUT=... -P gzip_file.cmake
execute_process(COMMAND ${GZIP} -9 -n -c INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "gzip could not compress ${INPUT}: ${status}")
endif()
