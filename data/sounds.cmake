# The sound table's files: each is one recipe of sounds/ (its name in lower case, ".txt"),
# rendered and encoded by tumbcrop-sounds, one command a file so they build in parallel.
set(tc_sound_files
  menuclick.wac addscore.wac flight_away.wac correctmove.wac emptyclick.wac newlevel.wac
  wrongmove.wac selpiece.wac gameover.wac ball_steps.wac hammer.wac lightnin.wac
  COUNTRY.WAC ONWARDS.WAC SCENES.WAC)
set(tc_sound_outputs "")
file(MAKE_DIRECTORY ${TC_DATA_STAGE}/RES/WAVE)
foreach(tc_file ${tc_sound_files})
  get_filename_component(tc_stem ${tc_file} NAME_WE)
  string(TOLOWER ${tc_stem} tc_stem)
  set(tc_recipe ${CMAKE_CURRENT_SOURCE_DIR}/sounds/${tc_stem}.txt)
  set(tc_out ${TC_DATA_STAGE}/RES/WAVE/${tc_file})
  add_custom_command(OUTPUT ${tc_out}
    COMMAND $<TARGET_FILE:tumbcrop-sounds> ${tc_recipe} ${tc_out}
    DEPENDS tumbcrop-sounds ${tc_recipe}
    COMMENT "Synthesising RES/WAVE/${tc_file}"
    VERBATIM)
  list(APPEND TC_DATA_FILES "RES\\WAVE\\${tc_file}")
  list(APPEND TC_DATA_OUTPUTS ${tc_out})
  list(APPEND tc_sound_outputs ${tc_out})
endforeach()

# The sounds on their own, for their tests.
add_custom_target(tc_data_sounds ALL DEPENDS ${tc_sound_outputs})
