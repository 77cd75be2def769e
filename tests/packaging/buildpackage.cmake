# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
# Builds the Debian package of a build folder into a folder of its own, once for every test
# that looks at it: cmake -DCPACK=... -DBUILD_DIR=... -DOUTPUT=... -P buildpackage.cmake
file(REMOVE_RECURSE ${OUTPUT})
execute_process(COMMAND ${CPACK} -G DEB -B ${OUTPUT}
                WORKING_DIRECTORY ${BUILD_DIR}
                RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
file(GLOB debs ${OUTPUT}/*.deb)
list(LENGTH debs count)
if(failed OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages (${debs}):\n${log}")
endif()
message(STATUS "built ${debs}")
