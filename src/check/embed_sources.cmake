# SPDX-License-Identifier: MIT
# Writes OUTPUT_CPP, defining check_sources::files: each file of FILES (a
# ","-separated list of NAME=PATH) as its name and its text, which grid_check
# writes into its workspace to build a learner's containers with.
# Run as: cmake -DOUTPUT_CPP=... -DFILES=a=/x/a.cpp,b=/y/b.h -P embed_sources.cmake
set(delimiter "grid_check")
set(literal_close ")${delimiter}\"")

set(body "")
string(REPLACE "," ";" files "${FILES}")
foreach(entry IN LISTS files)
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} name)
    math(EXPR after "${at} + 1")
    string(SUBSTRING "${entry}" ${after} -1 path)
    file(READ ${path} text)
    string(FIND "${text}" "${literal_close}" found)
    if(NOT found EQUAL -1)
        message(FATAL_ERROR "${path} contains ${literal_close}, which closes the raw string literals")
    endif()
    string(APPEND body "    {\"${name}\", R\"${delimiter}(${text})${delimiter}\"},\n")
endforeach()

file(WRITE ${OUTPUT_CPP}.new "// Generated from the files grid_check builds with; do not edit.
#include \"check_sources.h\"

namespace check_sources {

const std::vector<File> files = {
${body}};

} // namespace check_sources
")
file(COPY_FILE ${OUTPUT_CPP}.new ${OUTPUT_CPP} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT_CPP}.new)
