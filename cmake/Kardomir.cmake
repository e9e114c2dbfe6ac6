# Helpers shared by every folder. Each src/ folder is one static library whose
# sources are the .cpp files of the folder; links say who sees whom.

set(KARDOMIR_WARNINGS -Wall -Wextra)
option(KARDOMIR_PICTURES "Add the tests that make pictures of windows, label pictures" OFF)
if(CMAKE_UNITY_BUILD)
    # A unity batch includes the .cpp files, so GCC takes each for a header and warns on every
    # type of an anonymous namespace used by a test or a class of that same file.
    list(APPEND KARDOMIR_WARNINGS -Wno-subobject-linkage)
endif()

# kardomir_library(<target> [DEPS <targets...>] [PUBLIC_DEPS <targets...>])
# Every test program runs through this launcher (the scratch folder of its scripts/test run).
set(KARDOMIR_TEST_RUN ${CMAKE_CURRENT_LIST_DIR}/testrun.sh)

function(kardomir_library target)
    cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_DEPS" ${ARGN})
    # Remembered for kardomir_write_links: which folder each library is.
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY KARDOMIR_LIBRARIES ${target})
    set_property(GLOBAL PROPERTY KARDOMIR_FOLDER_${target} ${folder})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT sources)
        # A folder not yet holding code still gives its target, so links stay valid.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
        return()
    endif()
    add_library(${target} STATIC ${sources} ${headers})
    target_compile_options(${target} PRIVATE ${KARDOMIR_WARNINGS})
    # Headers are included by their path under src/: #include "platform/text/text.h"
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
    target_compile_definitions(${target} PRIVATE KARDOMIR_VERSION="${PROJECT_VERSION}")
endfunction()

# kardomir_write_links(<file>): writes one line "<folder> <target> <links...> | <public...>" per
# library of src/: its links to other libraries of src/ (public, private and interface ones
# alike), then those of them whose headers it passes on to its own users (public and
# interface ones), for cmake/CheckLinks.cmake. Called once every folder is added.
function(kardomir_write_links file)
    get_property(targets GLOBAL PROPERTY KARDOMIR_LIBRARIES)
    set(text "")
    foreach(target IN LISTS targets)
        get_property(folder GLOBAL PROPERTY KARDOMIR_FOLDER_${target})
        get_target_property(type ${target} TYPE)
        set(declared "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(declared ${target} LINK_LIBRARIES)
        endif()
        get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
        set(links "")
        set(public "")
        foreach(link IN LISTS declared interface)
            # A private link of a static library shows in its interface as $<LINK_ONLY:...>.
            set(passed ON)
            if(link MATCHES "^\\$<LINK_ONLY:(.*)>$")
                set(link ${CMAKE_MATCH_1})
                set(passed OFF)
            endif()
            if(NOT link IN_LIST targets)
                continue()
            endif()
            if(NOT link IN_LIST links)
                list(APPEND links ${link})
            endif()
            if(link IN_LIST interface AND passed AND NOT link IN_LIST public)
                list(APPEND public ${link})
            endif()
        endforeach()
        list(JOIN links " " links)
        list(JOIN public " " public)
        string(APPEND text "${folder} ${target} ${links} | ${public}\n")
    endforeach()
    file(WRITE ${file} "${text}")
endfunction()

# kardomir_test(<name> LIBS <targets...>): one test executable of the .cpp files
# of the calling folder, run by CTest offscreen. The tests named in KARDOMIR_PICTURE_TESTS
# (tests/CMakeLists.txt) only make pictures of windows: they are left out, and with
# -DKARDOMIR_PICTURES=ON run as <name>_pictures (label "pictures") into build/pictures.
function(kardomir_test name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_compile_options(${name} PRIVATE ${KARDOMIR_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        KARDOMIR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        KARDOMIR_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
        KARDOMIR_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set(environment "QT_QPA_PLATFORM=offscreen;KARDOMIR_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
    # Tests that only make pictures of windows stay out of the default run.
    string(REPLACE ";" ":" pictures "${KARDOMIR_PICTURE_TESTS}")
    add_test(NAME ${name} COMMAND ${KARDOMIR_TEST_RUN} $<TARGET_FILE:${name}> --gtest_brief=1
             "--gtest_filter=-${pictures}")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900)
    if(KARDOMIR_PICTURES)
        set(folder ${CMAKE_BINARY_DIR}/pictures)
        add_test(NAME ${name}_pictures COMMAND ${KARDOMIR_TEST_RUN} $<TARGET_FILE:${name}>
                 --gtest_brief=1 "--gtest_filter=${pictures}")
        set_tests_properties(${name}_pictures PROPERTIES LABELS pictures TIMEOUT 900
            ENVIRONMENT "${environment};KARDOMIR_SCREENS=${folder};KARDOMIR_SCREENSHOTS=${folder}")
    endif()
endfunction()

# kardomir_bench(<name> LIBS <targets...> SOURCES <files...>)
function(kardomir_bench name)
    cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${KARDOMIR_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# kardomir_folder(<dir>): adds a folder of the tree. A folder that has no CMakeLists.txt yet
# (work in progress on another desk) is reported and passed over instead of breaking the
# configure step for everyone.
macro(kardomir_folder dir)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
        add_subdirectory(${dir})
    else()
        message(STATUS "Kardomir: ${dir} has no CMakeLists.txt yet; passed over")
    endif()
endmacro()
