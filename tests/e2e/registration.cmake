# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
# How an end-to-end test is registered, and the order a fresh build folder runs them in.

# tirvane_add_e2e(<group> <script> <mode> [NAME <test>] [ARGS <argument>...]
#                 [ENVIRONMENT <variable>=<value>...] [LABELS <label>...] [FIXTURES <fixture>...])
# registers e2e_<group>_<mode> (or NAME), which runs <script> against the program in <mode>,
# with ARGS after the usual ones, ENVIRONMENT added to the script's, LABELS in place of e2e and
# the FIXTURES it needs.
function(tirvane_add_e2e group script mode)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "NAME" "ARGS;ENVIRONMENT;LABELS;FIXTURES")
    string(MAKE_C_IDENTIFIER "e2e_${group}_${mode}" name)
    if(arg_NAME)
        set(name ${arg_NAME})
    endif()
    if(NOT arg_LABELS)
        set(arg_LABELS e2e)
    endif()
    add_test(NAME ${name}
             COMMAND ${TIRVANE_E2E_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/${script}
                     --binary $<TARGET_FILE:tirvane> --mode ${mode}
                     --artifacts ${tirvane_e2e_artifacts} ${arg_ARGS})
    # Each test owns its servers, buses and folders, so tests run side by side: most of their
    # time goes on waiting for a screen, and every wait allows for a busy machine. Without
    # timings of its own (a fresh build folder) ctest starts the tests in order of COST: the
    # longest first, so that none of them is left to run alone at the end, and the in-process
    # tests, which have none, fill the gaps.
    set(seconds 10)
    foreach(key IN ITEMS ${name} ${group})
        list(FIND tirvane_e2e_seconds ${key} at)
        if(at GREATER_EQUAL 0)
            math(EXPR at "${at} + 1")
            list(GET tirvane_e2e_seconds ${at} seconds)
            break()
        endif()
    endforeach()
    # The tests that play a video run one after another (below): they come first of all, or
    # that chain of them would be left to run at the end.
    if(group IN_LIST tirvane_e2e_video_groups)
        math(EXPR seconds "${seconds} + 100")
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}" TIMEOUT 300 COST ${seconds})
    if(arg_ENVIRONMENT)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
    if(arg_FIXTURES)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${arg_FIXTURES}")
    endif()
    # mpv decodes a video through the whole of these tests, and their desktops compose it: two
    # side by side starve the compositors under them of the cores, and a screen that should
    # move with the video falls behind the test's waits.
    if(group IN_LIST tirvane_e2e_video_groups)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK tirvane_video)
    endif()
endfunction()
set(tirvane_e2e_video_groups presentation monitors)
# About how long each test runs on a quiet 2-core machine in the Debug build, in seconds, by
# test name or by group (the first argument of tirvane_add_e2e); the others take about 10.
set(tirvane_e2e_seconds
    e2e_nothing_written_bare 62 e2e_long_run_bare 56 wayland_scaling 43 menu 40
    e2e_kde_wayland 39 e2e_gnome_wayland 37 input_method 36 wayland 30 e2e_kde_x11 29 scaling 28
    e2e_wayland_long_run_sway 50 e2e_start_drag_gnome_x11 24 start_drag 16 e2e_touch_kde_wayland 8
    e2e_touch_gnome_wayland 45 e2e_wayland_faults_kde_wayland 30
    kde 25 e2e_monitors_kde_wayland 24 e2e_monitors_gnome_wayland 50 gnome 23 kde_scaling 22
    mint 21 e2e_footprint_bare 8
    e2e_window_manager_xfwm4 16 monitors 16 drawing 15 e2e_presentation_gnome_wayland 13
    e2e_presentation_gnome_wayland_no_x11 13 window_manager 12 language 7 footprint 7
    presentation 6 wayland_faults 6 wayland_output_removed 12 display_changes 5 command_line 5
    copies 5 package 3
    no_display 1)
