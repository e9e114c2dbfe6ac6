# cmake -DSOURCE_DIR=<repo> -P checklinks_fixture.cmake
# Runs cmake/CheckLinks.cmake over fixture/: it must fail and name exactly the faulty includes.
set(fixture ${CMAKE_CURRENT_LIST_DIR}/fixture)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${fixture} -DLINKS=${fixture}/links.txt
                        -P ${SOURCE_DIR}/cmake/CheckLinks.cmake
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result EQUAL 0)
    message(FATAL_ERROR "CheckLinks passed a tree with faults:\n${out}")
endif()
# Each expected fault, and the includes that must pass unnamed.
set(expected
    "src/high/high.h: includes low/low.h of low (low), not a link of high (high)"
    "src/high/high.cpp: includes top/top.h of top (top), not a link of high (high)"
    "src/top/top.cpp: includes low/low.h of low (low), not a link of top (top)"
    "CheckLinks: 3 include(s) of folders not linked")
foreach(line IN LISTS expected)
    string(FIND "${out}" "${line}" at)
    if(at LESS 0)
        message(FATAL_ERROR "CheckLinks did not report \"${line}\":\n${out}")
    endif()
endforeach()
foreach(passing "src/mid/mid.cpp" "src/top/top.cpp: includes high" "includes high.h" "top.cpp: includes mid"
        "includes mid/mid.h")
    string(FIND "${out}" "${passing}" at)
    if(NOT at LESS 0)
        message(FATAL_ERROR "CheckLinks named an include its links back (${passing}):\n${out}")
    endif()
endforeach()
message("CheckLinks: the fixture's three faults named, its backed includes passed")
