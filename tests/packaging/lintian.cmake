# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
# Runs lintian on the package in a folder and fails on any error or warning; every other tag
# (pedantic, informational, experimental) is printed for the reader and passes.
#   cmake -DLINTIAN=... -DPACKAGES=... -P lintian.cmake
file(GLOB debs ${PACKAGES}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${PACKAGES}, found ${count}")
endif()
execute_process(COMMAND ${LINTIAN} --fail-on error,warning --display-info --pedantic
                        --display-experimental --tag-display-limit 0 ${debs}
                RESULT_VARIABLE failed OUTPUT_VARIABLE tags ERROR_VARIABLE complaints)
message("lintian ${debs}:\n${tags}")
if(failed OR tags MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian found errors or warnings (status ${failed})\n${complaints}")
endif()
