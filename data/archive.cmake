# The pack step: every staged file of the parts above into ${TUMBCROP_DATA_DIR}/TUMBCROP.DAT.
# The list names each entry by its archive path and points at its staged file (the same path
# with folders for backslashes), relative to the stage, where the packer runs.
set(tc_pack_lines "; the files of TUMBCROP.DAT: archive path, then the staged file\n")
foreach(tc_entry IN LISTS TC_DATA_FILES)
  string(REPLACE "\\" "/" tc_staged "${tc_entry}")
  string(APPEND tc_pack_lines "${tc_entry} ${tc_staged}\n")
endforeach()
# Written only when the list changes, so an unchanged set is not packed again.
set(TC_DATA_LIST ${CMAKE_CURRENT_BINARY_DIR}/TUMBCROP.lst)
file(CONFIGURE OUTPUT ${TC_DATA_LIST} CONTENT "${tc_pack_lines}" @ONLY)

set(TC_DATA_ARCHIVE ${TUMBCROP_DATA_DIR}/TUMBCROP.DAT)
tc_pack_archive(OUTPUT ${TC_DATA_ARCHIVE} LIST ${TC_DATA_LIST} WORKING_DIRECTORY ${TC_DATA_STAGE}
  DEPENDS ${TC_DATA_OUTPUTS})
add_custom_target(tumbcrop-data ALL DEPENDS ${TC_DATA_ARCHIVE})
