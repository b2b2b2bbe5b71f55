# The sprite files of the sprite list and the loading picture, drawn by tumbcrop-sprites from
# the rows of sprites/sprites.txt in the set's palette: one command a distinct file, so they
# build side by side and a change of the table or the tool remakes them, nothing else does.
set(tc_sprite_table ${CMAKE_CURRENT_SOURCE_DIR}/sprites/sprites.txt)
set(tc_sprite_outputs "")

# The table decides which files exist, so editing it configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tc_sprite_table})
file(STRINGS ${tc_sprite_table} tc_sprite_lines REGEX "^[ \t]*RES")
set(tc_sprite_paths "")
foreach(tc_line IN LISTS tc_sprite_lines)
  string(REGEX MATCH "^[ \t]*([^ \t#]+)" tc_match "${tc_line}")
  string(REPLACE "\\" "/" tc_stage_path "${CMAKE_MATCH_1}")
  if(tc_stage_path IN_LIST tc_sprite_paths)
    continue()  # a file that fills two slots is made once
  endif()
  list(APPEND tc_sprite_paths ${tc_stage_path})
  set(tc_out ${TC_DATA_STAGE}/${tc_stage_path})
  add_custom_command(OUTPUT ${tc_out}
    COMMAND $<TARGET_FILE:tumbcrop-sprites> ${tc_sprite_table} ${tc_stage_path} ${tc_out}
            --palette ${TC_DATA_PALETTE}
    DEPENDS tumbcrop-sprites ${tc_sprite_table} ${TC_DATA_PALETTE}
    COMMENT "Drawing ${tc_stage_path}"
    VERBATIM)
  string(REPLACE "/" "\\" tc_archive_path "${tc_stage_path}")
  list(APPEND TC_DATA_FILES "${tc_archive_path}")
  list(APPEND TC_DATA_OUTPUTS ${tc_out})
  list(APPEND tc_sprite_outputs ${tc_out})
endforeach()

# The sprite files on their own for their tests, with the palette they are read with.
add_custom_target(tc_data_sprites ALL DEPENDS ${tc_sprite_outputs} ${TC_DATA_PALETTE})
