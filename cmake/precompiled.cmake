# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
# Most of the compile time of a source here goes on Qt's headers, read anew for every file.
# Each group of targets whose compile flags match reads them once, into a precompiled header
# that one target makes and the others reuse: the Debug build takes about a third less CPU
# time (docs/test-command.md). A flag that differs makes GCC refuse the header
# (-Winvalid-pch), which warnings-as-errors turns into a failed build, not a slow one.
option(TIRVANE_PRECOMPILE "Precompile Qt's headers once for each group of targets" ON)

# The headers nearly every source of the group includes; a header only a few need is left to
# them, since a larger precompiled header is slower to load in every file.
set(tirvane_pch_core <QList> <QPoint> <QRect> <QSize> <QString> <QStringList>)
set(tirvane_pch_widgets ${tirvane_pch_core} <QGuiApplication> <QImage> <QPainter> <QScreen>
    <QWidget> <QWindow>)
set(tirvane_pch_test <QTest>)

# tirvane_precompile(<target> <headers...>): <target> makes the group's precompiled header.
function(tirvane_precompile target)
    if(TIRVANE_PRECOMPILE)
        # C sources of the target (Wayland's protocol code) keep to their own headers.
        list(TRANSFORM ARGN REPLACE "^<(.+)>$" "$<$<COMPILE_LANGUAGE:CXX>:<\\1$<ANGLE-R>>")
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# tirvane_reuse_precompiled(<donor> <target>...): the targets take <donor>'s header.
function(tirvane_reuse_precompiled donor)
    if(TIRVANE_PRECOMPILE)
        foreach(target IN LISTS ARGN)
            target_precompile_headers(${target} REUSE_FROM ${donor})
            # Its C sources (Wayland's protocol code) have no header to take: the donor has none.
            get_target_property(sources ${target} SOURCES)
            list(FILTER sources INCLUDE REGEX "\\.c$")
            if(sources)
                set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
                                            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endforeach()
    endif()
endfunction()

# tirvane_moc_without_precompiled(<target>...): targets whose headers declare no Qt object get
# an empty file from moc, into which loading the precompiled header would cost more than the
# file itself.
function(tirvane_moc_without_precompiled)
    if(TIRVANE_PRECOMPILE)
        foreach(target IN LISTS ARGN)
            get_target_property(binary ${target} BINARY_DIR)
            set_source_files_properties(${binary}/${target}_autogen/mocs_compilation.cpp
                                        TARGET_DIRECTORY ${target}
                                        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endforeach()
    endif()
endfunction()

# tirvane_precompiled_donor(<name> <library> <headers...>): a target of its own that makes the
# group's header with only <library>'s definitions. GCC takes a header only where every
# definition it was made with is given again, so a group whose targets each add definitions of
# their own reuses one made without any.
function(tirvane_precompiled_donor name library)
    if(TIRVANE_PRECOMPILE)
        add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled.cpp)
        target_link_libraries(${name} PRIVATE ${library})
        tirvane_precompile(${name} ${ARGN})
    endif()
endfunction()
