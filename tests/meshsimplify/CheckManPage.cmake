# Fails unless the man page names every option that `meshsimplify --help` lists, carries the
# version that `--version` prints, and formats without a warning from groff.
# Usage: cmake -DEXE=<meshsimplify> -DPAGE=<meshsimplify.1> -DGROFF=<groff> -P CheckManPage.cmake
cmake_minimum_required(VERSION 3.18)
execute_process(COMMAND ${EXE} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "meshsimplify --help failed (${rc})")
endif()
execute_process(COMMAND ${EXE} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
file(READ ${PAGE} page)

# Options are the lines of the help that start with a dash after the indentation.
string(REGEX MATCHALL "\n  -[^ \n]*" lines "${help}")
set(options "")
foreach(line IN LISTS lines)
  string(REGEX MATCHALL "--?[a-z][a-z-]*" names "${line}")
  list(APPEND options ${names})
endforeach()
list(REMOVE_DUPLICATES options)
list(LENGTH options count)
if(count LESS 3)
  message(FATAL_ERROR "found only '${options}' in the help text; has its layout changed?")
endif()

# An option is described when the line after a .TP (an entry of a tagged list) names it; the
# page writes each dash as \-.
file(STRINGS ${PAGE} pageLines)
set(described "")
set(afterTp FALSE)
foreach(line IN LISTS pageLines)
  if(afterTp)
    string(REGEX MATCHALL "\\\\-(\\\\-)?[a-z]([a-z]|\\\\-)*" names "${line}")
    foreach(name IN LISTS names)
      string(REPLACE "\\-" "-" name "${name}")
      list(APPEND described ${name})
    endforeach()
  endif()
  string(COMPARE EQUAL "${line}" ".TP" afterTp)
endforeach()
set(missing "")
foreach(option IN LISTS options)
  if(NOT option IN_LIST described)
    list(APPEND missing ${option})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the man page ${PAGE} has no entry for: ${missing}")
endif()

# `meshsimplify 1.2.3` and `.TH ... "meshsimplify 1.2.3"`
if(NOT page MATCHES "\\.TH [^\n]*\"${version}\"")
  message(FATAL_ERROR "the man page's title line does not carry '${version}'")
endif()

execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE} ERROR_VARIABLE warnings RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff: ${rc}\n${warnings}")
endif()
message(STATUS "man page: ${count} options described, ${version}")
