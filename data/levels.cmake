# The game palette, the tuning file and the level scripts.

# The palette every 8-bit picture of the set is drawn in; other parts read its staged file.
set(TC_DATA_PALETTE ${TC_DATA_STAGE}/RES/TABLES/P_FIELD.PAL)
add_custom_command(OUTPUT ${TC_DATA_PALETTE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TC_DATA_STAGE}/RES/TABLES
  COMMAND $<TARGET_FILE:tumbcrop-palette> ${CMAKE_CURRENT_SOURCE_DIR}/palette.txt ${TC_DATA_PALETTE}
  DEPENDS tumbcrop-palette ${CMAKE_CURRENT_SOURCE_DIR}/palette.txt
  COMMENT "Building the game palette"
  VERBATIM)
list(APPEND TC_DATA_FILES "RES\\TABLES\\P_FIELD.PAL")
list(APPEND TC_DATA_OUTPUTS ${TC_DATA_PALETTE})

# The tuning file: every key, then the level list.
set(tc_tuning ${TC_DATA_STAGE}/TUMBCROP.DAC)
tc_cdata_encode(OUTPUT ${tc_tuning} INPUT tuning.txt)
list(APPEND TC_DATA_FILES "TUMBCROP.DAC")
list(APPEND TC_DATA_OUTPUTS ${tc_tuning})

# One script a level, LEVEL000.txt .. LEVEL116.txt.
set(TC_DATA_LEVEL_COUNT 117)
math(EXPR tc_last_level "${TC_DATA_LEVEL_COUNT} - 1")
file(MAKE_DIRECTORY ${TC_DATA_STAGE}/RES/LEVELS)
foreach(n RANGE ${tc_last_level})
  string(LENGTH "${n}" tc_len)
  if(tc_len EQUAL 1)
    set(tc_name "LEVEL00${n}")
  elseif(tc_len EQUAL 2)
    set(tc_name "LEVEL0${n}")
  else()
    set(tc_name "LEVEL${n}")
  endif()
  tc_cdata_encode(OUTPUT ${TC_DATA_STAGE}/RES/LEVELS/${tc_name}.SCC INPUT levels/${tc_name}.txt)
  list(APPEND TC_DATA_FILES "RES\\LEVELS\\${tc_name}.SCC")
  list(APPEND TC_DATA_OUTPUTS ${TC_DATA_STAGE}/RES/LEVELS/${tc_name}.SCC)
endforeach()
