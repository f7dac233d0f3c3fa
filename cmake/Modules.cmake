# SPDX-License-Identifier: GPL-2.0-or-later
# One library for each folder of src/. A library's headers are put where only
# the targets that link it look for them: build/include/TARGET/FOLDER/ holds a
# link to each header the library names, and that directory is the library's
# include path. A file that includes a header of a library its own does not
# link fails to compile: the links are the includes a folder may make.
#
# tamrik_module(TARGET FOLDER [INTERFACE] [SOURCES file...] [HEADERS file...]
#               [PUBLIC target...] [PRIVATE target...])
# SOURCES and HEADERS are named inside src/FOLDER (or with a whole path);
# PUBLIC are the libraries its headers include, PRIVATE those only its sources do.
function(tamrik_module target folder)
  cmake_parse_arguments(M "INTERFACE" "" "SOURCES;HEADERS;PUBLIC;PRIVATE" ${ARGN})
  set(src "${CMAKE_CURRENT_SOURCE_DIR}/src/${folder}")
  set(include "${CMAKE_CURRENT_BINARY_DIR}/include/${target}")
  file(REMOVE_RECURSE "${include}")
  file(MAKE_DIRECTORY "${include}/${folder}")
  foreach(header IN LISTS M_HEADERS)
    if(NOT EXISTS "${src}/${header}")
      message(FATAL_ERROR "${target}: no header src/${folder}/${header}")
    endif()
    file(CREATE_LINK "${src}/${header}" "${include}/${folder}/${header}" SYMBOLIC)
  endforeach()
  set(sources)
  foreach(source IN LISTS M_SOURCES)
    if(IS_ABSOLUTE "${source}")
      list(APPEND sources "${source}")
    else()
      list(APPEND sources "${src}/${source}")
    endif()
  endforeach()
  if(M_INTERFACE)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${include}")
    target_link_libraries(${target} INTERFACE ${M_PUBLIC})
  else()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${include}")
    target_link_libraries(${target} PUBLIC ${M_PUBLIC} PRIVATE ${M_PRIVATE})
  endif()
endfunction()
