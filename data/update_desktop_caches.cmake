# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Run at the end of an install. Into a prefix of one's own, brings the
# desktop's caches of file types and of the programs that open them up to
# date, so that a study's type is known at once; not into a staging folder
# (DESTDIR, or a package being made), whose system does that itself when the
# package is installed. The rule Meson's gnome.post_install follows.
if(NOT "$ENV{DESTDIR}" STREQUAL "" OR CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
    return()
endif()
set(data ${LARKSPAN_INSTALL_DATADIR})
if(NOT IS_ABSOLUTE "${data}")
    set(data ${CMAKE_INSTALL_PREFIX}/${data})
endif()
foreach(update IN ITEMS "update-mime-database;mime" "update-desktop-database;applications")
    list(GET update 0 tool)
    list(GET update 1 folder)
    unset(updater)
    find_program(updater ${tool} NO_CACHE)
    if(updater)
        message(STATUS "Updating: ${data}/${folder}")
        execute_process(COMMAND ${updater} ${data}/${folder})
    endif()
endforeach()
