# halcyra_png_size(<file> <width variable> <height variable>): a PNG's size
# in pixels. A PNG starts with its 8-byte signature and the IHDR chunk's
# length and type; the width and height follow as 4-byte big-endian numbers.
function(halcyra_png_size file width_variable height_variable)
    file(READ ${file} signature LIMIT 8 HEX)
    if(NOT signature STREQUAL "89504e470d0a1a0a")
        message(FATAL_ERROR "${file} is not a PNG")
    endif()
    file(READ ${file} size LIMIT 8 OFFSET 16 HEX)
    string(SUBSTRING ${size} 0 8 width_hex)
    string(SUBSTRING ${size} 8 8 height_hex)
    math(EXPR width "0x${width_hex}")
    math(EXPR height "0x${height_hex}")
    set(${width_variable} ${width} PARENT_SCOPE)
    set(${height_variable} ${height} PARENT_SCOPE)
endfunction()
