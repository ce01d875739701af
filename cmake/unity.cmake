# With TAVO_UNITY_BATCH at 2 or more, libraries compile as unity batches: up to that many sources
# of one folder in one translation unit. Most of a file's compile time goes to loading the Qt and JSON headers,
# instantiating their templates and writing their debug information, which a batch does once.
# A batch holds files of one folder only, in name order, so a new file regroups its own folder
# and nothing else. Helpers in anonymous namespaces or `static` need names unique within their
# folder; so do file-local `using` declarations and macros (#undef them at the end of the file).
# scripts/unity_names.py lists the names that repeat (a CTest check runs it over every library).
set(TAVO_UNITY_BATCH 0 CACHE STRING "Sources per unity batch of a library (0 or 1: one file per translation unit)")
# The libraries batched (empty: all of them, which is what the scripts build).
set(TAVO_UNITY_TARGETS "" CACHE STRING "Libraries compiled in unity batches (empty: every library)")

function(tavo_unity_build target)
  if(TAVO_UNITY_BATCH LESS 2)
    return()
  endif()
  if(TAVO_UNITY_TARGETS AND NOT target IN_LIST TAVO_UNITY_TARGETS)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(folders)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$" OR src MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${target_dir} OUTPUT_VARIABLE path)
    cmake_path(GET path PARENT_PATH folder)
    string(MD5 key "${folder}")
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
      list(APPEND folders ${key})
    endif()
    math(EXPR batch "${count_${key}} / ${TAVO_UNITY_BATCH}")
    math(EXPR count_${key} "${count_${key}} + 1")
    string(SUBSTRING ${key} 0 8 short)
    set_source_files_properties(${src} PROPERTIES UNITY_GROUP "${target}_${short}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
