# Compiles nodiscard_probe.cpp with the warnings of the build made errors: PROBE 0 must
# compile, every other PROBE (a Result, a Status, a query or a value dropped unread) must
# fail with the compiler naming the nodiscard attribute.
# In: COMPILER, SOURCE, INCLUDES and DEFINES (lists joined with "|"), FLAGS.
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" defines "${DEFINES}")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(args -std=c++20 -fPIC -fsyntax-only ${flags})
foreach(dir ${includes})
    list(APPEND args -isystem ${dir})
endforeach()
foreach(def ${defines})
    list(APPEND args -D${def})
endforeach()

foreach(probe 0 1 2 3 4)
    execute_process(COMMAND ${COMPILER} ${args} -DPROBE=${probe} ${SOURCE}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(probe EQUAL 0)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "the probe that reads every result does not compile:\n${err}")
        endif()
    elseif(rc EQUAL 0)
        message(FATAL_ERROR "PROBE=${probe}: a value dropped unread compiled")
    elseif(NOT err MATCHES "nodiscard")
        message(FATAL_ERROR "PROBE=${probe}: the compile failed for another reason:\n${err}")
    else()
        string(REGEX MATCH "[^\n]*nodiscard[^\n]*" line "${err}")
        message(STATUS "PROBE=${probe}: ${line}")
    endif()
endforeach()
