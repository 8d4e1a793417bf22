# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Installs the reference scheduler, ts-fsrs at the version the lock file
# pins, from the npm registry into the build folder, for the differential
# test. Once it is there nothing is fetched again, so the test runs offline.
#   cmake -DSOURCE=folder -DTARGET=folder -DNPM=npm -P install_reference.cmake
file(MAKE_DIRECTORY ${TARGET})
foreach(name package.json package-lock.json fsrs_reference.cjs)
    configure_file(${SOURCE}/${name} ${TARGET}/${name} COPYONLY)
endforeach()

file(READ ${SOURCE}/package-lock.json lock)
string(JSON wanted GET "${lock}" packages node_modules/ts-fsrs version)
set(installed_package ${TARGET}/node_modules/ts-fsrs/package.json)
if(EXISTS ${installed_package})
    file(READ ${installed_package} installed)
    string(JSON version GET "${installed}" version)
    if(version STREQUAL wanted)
        message(STATUS "ts-fsrs ${version} is installed in ${TARGET}")
        return()
    endif()
endif()

if(NOT NPM)
    message(FATAL_ERROR "npm is needed to install the reference scheduler (Debian: nodejs, npm)")
endif()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
                WORKING_DIRECTORY ${TARGET} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm could not install ts-fsrs ${wanted} into ${TARGET}")
endif()
