# Makes the manual's PDF: groff -k -t -ms -Tpdf (-t: the tables go through
# tbl), the product version as the string "version", every warning on. The
# pictures come from PICTURE_DIR (groff's -I, which gropdf searches too); the
# editor's picture is placed at its aspect ratio, read here from its PNG
# (EDITOR_PNG) as the registers "editor-width" and "editor-height". Any
# message from groff fails the build, so a mistake in the source (an
# undefined macro or string, a glyph the font lacks, a table wider than the
# page) or a missing part of the PDF device (gropdf warns and writes an
# uncompressed file without Perl's Compress::Zlib) never goes unnoticed. The
# PDF is written beside its final name and renamed, so a failed run leaves
# none behind.
cmake_policy(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/PngSize.cmake)
halcyra_png_size(${EDITOR_PNG} editor_width editor_height)

set(partial "${OUTPUT}.part")
execute_process(
    COMMAND ${GROFF} -k -t -ms -Tpdf -ww -dversion=${VERSION}
        -reditor-width=${editor_width} -reditor-height=${editor_height}
        -I ${PICTURE_DIR} ${SOURCE}
    OUTPUT_FILE ${partial}
    ERROR_VARIABLE messages
    RESULT_VARIABLE result)

if(NOT result EQUAL 0 OR NOT messages STREQUAL "")
    file(REMOVE ${partial})
    message(FATAL_ERROR "groff failed on ${SOURCE} (${result}):\n${messages}")
endif()

file(READ ${partial} head LIMIT 5 HEX)
if(NOT head STREQUAL "255044462d") # "%PDF-"
    file(REMOVE ${partial})
    message(FATAL_ERROR "groff wrote no PDF for ${SOURCE}")
endif()

file(RENAME ${partial} ${OUTPUT})
