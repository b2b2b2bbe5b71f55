# The fonts, the backdrops and the field pictures, drawn by tumbcrop-pictures: one command a
# file, so they build side by side and only the file whose inputs changed is made again. Fonts
# use the set's palette, the field pictures and the playfield backdrop the tuning file's layout.
set(tc_pictures_tool $<TARGET_FILE:tumbcrop-pictures>)
set(tc_picture_outputs "")

set(tc_palette_args --palette ${TC_DATA_PALETTE})  # staged by levels.cmake
set(tc_palette_deps ${TC_DATA_PALETTE})
set(tc_tuning_args --tuning ${CMAKE_CURRENT_SOURCE_DIR}/tuning.txt)
set(tc_tuning_deps ${CMAKE_CURRENT_SOURCE_DIR}/tuning.txt)
set(tc_small_glyphs ${CMAKE_CURRENT_SOURCE_DIR}/pictures/font5x5.txt)

# tc_picture(KIND folder name extension args... DEPENDS files...)
function(tc_picture kind folder name ext)
  cmake_parse_arguments(P "" "" "ARGS;DEPENDS" ${ARGN})
  set(out ${TC_DATA_STAGE}/RES/${folder}/${name}.${ext})
  add_custom_command(OUTPUT ${out}
    COMMAND ${tc_pictures_tool} ${kind} ${name} ${out} ${P_ARGS}
    DEPENDS tumbcrop-pictures ${P_DEPENDS}
    COMMENT "Drawing RES/${folder}/${name}.${ext}"
    VERBATIM)
  list(APPEND TC_DATA_FILES "RES\\${folder}\\${name}.${ext}")
  list(APPEND TC_DATA_OUTPUTS ${out})
  list(APPEND tc_picture_outputs ${out})
  set(TC_DATA_FILES ${TC_DATA_FILES} PARENT_SCOPE)
  set(TC_DATA_OUTPUTS ${TC_DATA_OUTPUTS} PARENT_SCOPE)
  set(tc_picture_outputs ${tc_picture_outputs} PARENT_SCOPE)
endfunction()

foreach(tc_name FONT1_G FONT1_W MSG_FONT FONT5X5)
  tc_picture(font FONT ${tc_name} IMG ARGS ${tc_palette_args} --glyphs ${tc_small_glyphs}
    DEPENDS ${tc_palette_deps} ${tc_small_glyphs})
endforeach()
foreach(tc_name TITLE MENUBACK TEAR STARS FLYER)
  tc_picture(backdrop TGA ${tc_name} JPG)
endforeach()
tc_picture(backdrop TGA P_FIELD JPG ARGS ${tc_tuning_args} DEPENDS ${tc_tuning_deps})
foreach(tc_name ELEMENT STONE_1 STONE_3L STONE_3R STONE_4 STONE_4L STONE_4R)
  tc_picture(field FIELD ${tc_name} J24 ARGS ${tc_tuning_args} DEPENDS ${tc_tuning_deps})
endforeach()

# The pictures on their own for their tests, with the palette and the tuning file the tests
# read them by.
set(tc_picture_test_inputs ${tc_palette_deps} ${TC_DATA_STAGE}/TUMBCROP.DAC)
add_custom_target(tc_data_pictures ALL DEPENDS ${tc_picture_outputs} ${tc_picture_test_inputs})
