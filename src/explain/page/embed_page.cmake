# SPDX-License-Identifier: MIT
# Writes OUTPUT_CPP, defining page::head and page::tail, from page.html,
# page.css and the script modules in SOURCE_DIR, each inlined where
# page.html links it.
# Run as: cmake -DSOURCE_DIR=... -DOUTPUT_CPP=... -DSCRIPTS=a.js,b.js -P embed_page.cmake
set(style_link [[<link rel="stylesheet" href="page.css">]])
set(model_open [[<script type="application/json" id="grid-model">]])
set(script_close [[</script>]])
# The raw string literals' closing sequence; no source may contain it.
set(delimiter "grid_page")
set(literal_close ")${delimiter}\"")

file(READ ${SOURCE_DIR}/page.html html)
file(READ ${SOURCE_DIR}/page.css css)

foreach(source html css)
    string(FIND "${${source}}" "${literal_close}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "page.${source} contains ${literal_close}, which closes the raw string literals")
    endif()
endforeach()
string(TOLOWER "${css}" css_lower)
string(FIND "${css_lower}" "</style" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "page.css contains </style, which would end the inlined style sheet")
endif()

# expect_once(TEXT WHAT): fails unless page.html holds TEXT exactly once.
function(expect_once text)
    string(FIND "${html}" "${text}" first)
    string(FIND "${html}" "${text}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "page.html must hold ${text} exactly once")
    endif()
endfunction()
expect_once("${style_link}")
expect_once("${model_open}")
string(REPLACE "${style_link}" "<style>\n${css}</style>" html "${html}")

# The modules, in the order the page runs them (SCRIPTS, separated by ",").
string(REPLACE "," ";" scripts "${SCRIPTS}")
foreach(module IN LISTS scripts)
    file(READ ${SOURCE_DIR}/${module} js)
    string(FIND "${js}" "${literal_close}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "${module} contains ${literal_close}, which closes the raw string literals")
    endif()
    string(TOLOWER "${js}" js_lower)
    string(FIND "${js_lower}" "</script" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "${module} contains </script, which would end the inlined script")
    endif()
    set(script_link "<script src=\"${module}\"></script>")
    expect_once("${script_link}")
    string(REPLACE "${script_link}" "<script>\n${js}</script>" html "${html}")
endforeach()
string(FIND "${html}" "<script src=" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "page.html links a script that is not inlined")
endif()

string(FIND "${html}" "${model_open}" open_at)
string(LENGTH "${model_open}" open_length)
math(EXPR model_at "${open_at} + ${open_length}")
string(SUBSTRING "${html}" 0 ${model_at} head)
string(SUBSTRING "${html}" ${model_at} -1 after_open)
string(FIND "${after_open}" "${script_close}" close_at)
if(close_at EQUAL -1)
    message(FATAL_ERROR "page.html does not close the grid-model script")
endif()
string(SUBSTRING "${after_open}" ${close_at} -1 tail)
string(APPEND head "\n")

# Each part in literals of at most this many bytes, each a piece of its own
# (adjacent literals would make one), so that no compiler meets a string
# literal longer than it accepts.
set(chunk 8000)
# literals(TEXT VARIABLE): VARIABLE receives TEXT as a list of raw literals.
function(literals text variable)
    string(LENGTH "${text}" length)
    set(out "")
    set(at 0)
    while(at LESS length)
        string(SUBSTRING "${text}" ${at} ${chunk} piece)
        string(APPEND out "    R\"${delimiter}(${piece})${delimiter}\",\n")
        math(EXPR at "${at} + ${chunk}")
    endwhile()
    set(${variable} "${out}" PARENT_SCOPE)
endfunction()
literals("${head}" head_literals)
literals("${tail}" tail_literals)

set(cpp "// Generated from page.html, page.css and page.js by embed_page.cmake.\n")
string(APPEND cpp "#include \"page_template.h\"\n\n")
string(APPEND cpp "namespace page {\n")
string(APPEND cpp "const std::vector<std::string_view> head = {\n${head_literals}};\n")
string(APPEND cpp "const std::vector<std::string_view> tail = {\n${tail_literals}};\n")
string(APPEND cpp "} // namespace page\n")

file(WRITE ${OUTPUT_CPP} "${cpp}")
