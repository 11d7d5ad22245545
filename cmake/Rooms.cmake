# One library target per room, with its unit tests beside it; the arrows between rooms are the DEPS.
include(GoogleTest)

# quendril_room(<target> DEPS <libs...>): the room's sources are its *.cpp files that are not tests,
# fuzz targets, benchmarks or a program's main.cpp; its tests are *_test.cpp, linked into one test program per room.
function(quendril_room target)
    cmake_parse_arguments(ROOM "" "" "DEPS;TEST_DEPS;TEST_LABELS" ${ARGN})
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
        add_executable(${target}_test ${tests})
        target_link_libraries(${target}_test PRIVATE ${target} ${ROOM_TEST_DEPS} GTest::gtest GTest::gmock
                              GTest::gtest_main)
        gtest_discover_tests(${target}_test
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            DISCOVERY_TIMEOUT 60
            TEST_LIST ${target}_tests)
        # The environment and the labels are lists, which gtest_discover_tests's PROPERTIES would split into
        # further properties; a script run after the discovered tests are read sets them whole.
        set(labels ${target} ${ROOM_TEST_LABELS})
        set(properties ${CMAKE_CURRENT_BINARY_DIR}/${target}_test_properties.cmake)
        file(WRITE ${properties}
            "if(${target}_tests)\n"
            "  set_tests_properties(\${${target}_tests} PROPERTIES\n"
            "    ENVIRONMENT \"SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy\" LABELS \"${labels}\")\n"
            "endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
    endif()
    # Fuzz targets: <name>_fuzz.cpp becomes the program <name>_fuzz, built only by the fuzzing build.
    file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
    if(fuzzers AND QUENDRIL_FUZZ)
        foreach(src ${fuzzers})
            get_filename_component(name ${src} NAME_WE)
            add_executable(${name} ${src})
            target_link_libraries(${name} PRIVATE ${target} ${ROOM_TEST_DEPS})
            target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        endforeach()
    endif()
endfunction()
