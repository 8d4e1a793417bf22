# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Each PNG icon is as many pixels wide and high as its name says, which is
# the folder of the icon theme it is installed into:
#   cmake -DICONS=<folder> -P icon_sizes.cmake
file(GLOB icons ${ICONS}/larkspan-*.png)
set(expected 16 22 24 32 48 64 128 256)
set(found)
foreach(icon IN LISTS icons)
    string(REGEX REPLACE ".*larkspan-([0-9]+)\\.png$" "\\1" size ${icon})
    list(APPEND found ${size})
    # A PNG's header: the signature, then the IHDR chunk with the width and
    # the height as four bytes each, most significant first.
    file(READ ${icon} header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
        message(FATAL_ERROR "${icon} is no ${size} x ${size} PNG: ${width} x ${height}")
    endif()
endforeach()
list(SORT found COMPARE NATURAL)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "icons at ${found} px; desktops pick from ${expected}")
endif()
