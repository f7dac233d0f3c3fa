# SPDX-License-Identifier: GPL-2.0-or-later
# The web page: the program built with Emscripten for the browser. The game loop
# blocks as on the desktop; Asyncify lets its waits hand the browser its event
# loop. tools/build-web.sh configures this with emcmake and puts the page together.

# The command line's runs, for the page's headless runs; the page is its window.
file(GLOB TAMRIK_WEB_APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
list(REMOVE_ITEM TAMRIK_WEB_APP_SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/src/app/main.cpp"
     "${CMAKE_CURRENT_SOURCE_DIR}/src/app/web_main.cpp")
add_library(tamrik_app STATIC ${TAMRIK_WEB_APP_SOURCES} src/platform/web/png_none.cpp)
target_compile_definitions(tamrik_app PRIVATE TAMRIK_WEB)
target_link_libraries(tamrik_app PUBLIC tamrik_core tamrik_headless)

add_library(tamrik_web STATIC src/platform/web/web_input.cpp src/platform/web/web_host.cpp)
target_link_libraries(tamrik_web PUBLIC tamrik_core)

set(TAMRIK_WEB_LINK_OPTIONS
  -sASYNCIFY=1
  # The library's code never waits: its streams, strings and formatting, the C
  # library and the C++ runtime keep their plain code, which keeps the download
  # small. Every wait is reached from the game's own functions, and from fsync,
  # which writes the browser's store of the save directory.
  "-sASYNCIFY_REMOVE=[\"std::*\",\"__cxa*\",\"__cxxabiv1::*\",\"__floatscan\",\"__intscan\",\"__fseeko*\",\"__ftello*\",\"__fwritex\",\"__shgetc\",\"__toread\",\"__vfprintf_internal\",\"__stdio_*\",\"printf_core\",\"pop_arg\",\"fread\",\"fclose\",\"fflush\",\"kill\",\"operator.new*\",\"decltype*\",\"*scanf\",\"*printf\"]"
  # The stack that waits are unwound from is deep: the game's screens call each other.
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sINVOKE_RUN=0
  -sENVIRONMENT=web,worker,node
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=callMain,FS,UTF8ToString,stringToUTF8,lengthBytesUTF8
  -lidbfs.js)

# tamrik.js and tamrik.wasm, for the site.
add_executable(tamrik src/app/web_main.cpp)
target_link_libraries(tamrik PRIVATE tamrik_web tamrik_app)
target_link_options(tamrik PRIVATE ${TAMRIK_WEB_LINK_OPTIONS})
set_target_properties(tamrik PROPERTIES SUFFIX ".js")

# The same with the program inside the script, for one page that plays from disk.
add_executable(tamrik_single src/app/web_main.cpp)
target_link_libraries(tamrik_single PRIVATE tamrik_web tamrik_app)
target_link_options(tamrik_single PRIVATE ${TAMRIK_WEB_LINK_OPTIONS} -sSINGLE_FILE=1)
set_target_properties(tamrik_single PROPERTIES SUFFIX ".js")
