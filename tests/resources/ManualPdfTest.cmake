# The manual the default build made: a whole PDF with the manual's title and
# the editor's picture (EDITOR_PNG) as one image of all its pixels, not a
# scaled-down copy. Its bytes are never compared: gropdf writes the time it
# ran into the file.
cmake_policy(VERSION 3.22)

if(NOT EXISTS "${PDF}")
    message(FATAL_ERROR "the default build made no manual at ${PDF}")
endif()

file(SIZE "${PDF}" size)
file(READ "${PDF}" head LIMIT 5 HEX)
if(size EQUAL 0 OR NOT head STREQUAL "255044462d") # "%PDF-"
    message(FATAL_ERROR "${PDF} is not a PDF (${size} bytes)")
endif()

# A PDF ends with its end-of-file marker, maybe followed by a line end.
math(EXPR tail_offset "${size} - 8")
file(READ "${PDF}" tail OFFSET ${tail_offset})
if(NOT tail MATCHES "%%EOF[\r\n]*$")
    message(FATAL_ERROR "${PDF} is cut short")
endif()

file(STRINGS "${PDF}" title REGEX "/Title \\(Halcyra Nuvra User Manual\\)")
if(title STREQUAL "")
    message(FATAL_ERROR "${PDF} lacks the manual's title")
endif()

# gropdf writes each key of an image's dictionary on a line of its own.
include(${PNG_SIZE})
halcyra_png_size(${EDITOR_PNG} width height)
file(STRINGS "${PDF}" images REGEX "^/Subtype /Image")
file(STRINGS "${PDF}" widths REGEX "^/Width ${width}$")
file(STRINGS "${PDF}" heights REGEX "^/Height ${height}$")
list(LENGTH images image_count)
if(NOT image_count EQUAL 1 OR widths STREQUAL "" OR heights STREQUAL "")
    message(FATAL_ERROR "${PDF} holds ${image_count} images, not the editor's picture of ${width} x ${height} pixels alone")
endif()
