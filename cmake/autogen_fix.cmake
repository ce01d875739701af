# With Ninja, moc's step only re-runs for headers it has seen before; a newly globbed header
# with Q_OBJECT would be missed. When a target's source list changes, drop the step's stamp so
# it runs again.
function(tavo_autogen_follows_sources target)
  get_target_property(sources ${target} SOURCES)
  string(MD5 digest "${sources}")
  set(stamp_file ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_sources.md5)
  set(previous "")
  if(EXISTS ${stamp_file})
    file(READ ${stamp_file} previous)
  endif()
  if(NOT previous STREQUAL digest)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${stamp_file} ${digest})
  endif()
endfunction()
