# How the suite's GoogleTest programs become CTest's tests.
#
# By default every test of a program is a CTest test of its own (gtest_discover_tests), run in a
# process of its own: a failure names its test, and `ctest -R` runs one. With QRW_TESTS_IN_SHARDS,
# a program is instead run as a few processes that share its tests out among them (GoogleTest's
# sharding), each test once: the sanitizer build's choice, where starting an instrumented program
# takes a third of a second of processor time, for every one of its five hundred tests. Each
# process writes its results, with its count of tests, to test-results/ in the build tree.
#
# QRW_TESTS_LEFT_OUT names tests (GoogleTest patterns, separated by colons) that no program runs.
option(QRW_TESTS_IN_SHARDS "Run each test program as a few processes, not a process per test" OFF)
set(QRW_TESTS_LEFT_OUT "" CACHE STRING "GoogleTest patterns of the tests that are not run")

include(GoogleTest)

# Usage: qrw_add_gtests(<program> [SHARDS <n>] [TEST_FILTER <GoogleTest filter>])
function(qrw_add_gtests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SHARDS;TEST_FILTER" "")
    set(filter "${arg_TEST_FILTER}")
    if(QRW_TESTS_LEFT_OUT)
        # A filter's negative patterns follow its one '-'.
        if(filter MATCHES "-")
            string(APPEND filter ":${QRW_TESTS_LEFT_OUT}")
        else()
            string(APPEND filter "-${QRW_TESTS_LEFT_OUT}")
        endif()
    endif()

    if(NOT QRW_TESTS_IN_SHARDS)
        if(filter)
            gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}")
        else()
            gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
        endif()
        return()
    endif()

    set(shards 1)
    if(DEFINED arg_SHARDS)
        set(shards ${arg_SHARDS})
    endif()
    if(filter)
        set(filter "--gtest_filter=${filter}")
    endif()

    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
        set(name "${target}.shard${index}of${shards}")
        set(results "${PROJECT_BINARY_DIR}/test-results/${name}.xml")
        add_test(NAME ${name} COMMAND ${target} --gtest_brief=1 ${filter})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT
            "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};GTEST_OUTPUT=xml:${results}")
    endforeach()
endfunction()
