# One library target per room, with its unit tests beside it; the arrows between rooms are the DEPS.
include(GoogleTest)

# The environment of every test: headless video and audio, presents that do not wait for a display refresh,
# so tests that draw many frames (the real program's among them) run at full speed, and two rasteriser
# threads: llvmpipe otherwise starts one per core in every process that draws, and ctest runs many at once.
set(QUENDRIL_TEST_ENV "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;QUENDRIL_PRESENT_IMMEDIATE=1;LP_NUM_THREADS=2")
# Tests that open SDL video or OpenGL: the system's drivers keep allocations for the life of the process
# and unload before the leak check can name them, so LeakSanitizer is off for these; our own blocks are still
# counted by LiveBlockCount, which the tests check.
set(QUENDRIL_DISPLAY_TEST_ENV "${QUENDRIL_TEST_ENV};ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")

# quendril_discover_tests(<program> <environment> <labels...>): every GoogleTest test of the program becomes
# a CTest test, run in the program's folder with the environment and the labels given.
function(quendril_discover_tests program env)
    gtest_discover_tests(${program}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60
        TEST_LIST ${program}_list)
    # The environment and the labels are lists, which gtest_discover_tests's PROPERTIES would split into
    # further properties; a script run after the discovered tests are read sets them whole.
    # A test labelled long is started first, before ctest has timed it once: started last on a fresh
    # build, it alone ran on for minutes after the rest had ended.
    set(cost "")
    if("long" IN_LIST ARGN)
        set(cost " COST 1000")
    endif()
    set(properties ${CMAKE_CURRENT_BINARY_DIR}/${program}_properties.cmake)
    file(WRITE ${properties}
        "if(${program}_list)\n"
        "  set_tests_properties(\${${program}_list} PROPERTIES\n"
        "    ENVIRONMENT \"${env}\" LABELS \"${ARGN}\"${cost})\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
endfunction()

# quendril_room(<target> [USES_DISPLAY] DEPS <libs...>): the room's sources are its *.cpp files that are not
# tests, fuzz targets, benchmarks or a program's main.cpp; its tests are *_test.cpp, linked into one test
# program per room. USES_DISPLAY marks a room whose tests open SDL video or OpenGL; TEST_ENV adds to their
# environment.
function(quendril_room target)
    cmake_parse_arguments(ROOM "USES_DISPLAY" "" "DEPS;TEST_DEPS;TEST_LABELS;TEST_ENV" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "(_(test|fuzz|bench)|/main)\\.cpp$")
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ROOM_DEPS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ROOM_DEPS})
    endif()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    if(tests AND QUENDRIL_TESTS)
        set(env "${QUENDRIL_TEST_ENV}")
        if(ROOM_USES_DISPLAY)
            set(env "${QUENDRIL_DISPLAY_TEST_ENV}")
        endif()
        list(APPEND env ${ROOM_TEST_ENV})
        add_executable(${target}_test ${tests})
        target_link_libraries(${target}_test PRIVATE ${target} ${ROOM_TEST_DEPS} GTest::gtest GTest::gmock
                              GTest::gtest_main)
        quendril_discover_tests(${target}_test "${env}" ${target} ${ROOM_TEST_LABELS})
    endif()
    quendril_fuzzers(${target} ${ROOM_TEST_DEPS})
endfunction()

# quendril_fuzzers(<libs...>): each <name>_fuzz.cpp of the folder becomes the program <name>_fuzz, linked with
# the libraries given, built only by the fuzzing build.
function(quendril_fuzzers)
    file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
    if(fuzzers AND QUENDRIL_FUZZ)
        foreach(src ${fuzzers})
            get_filename_component(name ${src} NAME_WE)
            add_executable(${name} ${src})
            target_link_libraries(${name} PRIVATE ${ARGN})
            target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        endforeach()
    endif()
endfunction()
