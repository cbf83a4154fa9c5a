# Fails unless the shared library's dynamic symbol table defines exactly QSlimSimplifierAdapter and
# QSlimSimplifierAdapterWithSettings.
# Usage: cmake -DLIB=<path> -DNM=<nm> -P CheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)
if(NOT names STREQUAL "QSlimSimplifierAdapter;QSlimSimplifierAdapterWithSettings")
  message(FATAL_ERROR "expected exactly QSlimSimplifierAdapter and "
                      "QSlimSimplifierAdapterWithSettings to be exported, found: ${names}")
endif()
message(STATUS "exports: ${names}")
