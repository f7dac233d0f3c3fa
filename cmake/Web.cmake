# SPDX-License-Identifier: GPL-2.0-or-later
# The web page: the program built with Emscripten for the browser. The game loop
# blocks as on the desktop; Asyncify lets its waits hand the browser its event
# loop. tools/build-web.sh configures this with emcmake, once for each part
# (TAMRIK_WEB_PART: the game, the command line's tools), and puts the page together.

# Pictures are not written as files on the page.
tamrik_module(tamrik_png files
  HEADERS png_file.h
  SOURCES png_none.cpp
  PUBLIC tamrik_files)

if(TAMRIK_WEB_PART STREQUAL "game")

# The page's back-end: the browser's canvas, keys, touch and controllers.
tamrik_module(tamrik_page frontends/page
  HEADERS web_host.h
  SOURCES web_host.cpp
  PUBLIC tamrik_page_input tamrik_files)

set(TAMRIK_WEB_LINK_OPTIONS
  -sASYNCIFY=1
  # The library's code never waits: its streams, strings and formatting, the C
  # library and the C++ runtime keep their plain code, which keeps the download
  # small. Every wait is reached from the game's own functions.
  "-sASYNCIFY_REMOVE=[\"std::*\",\"__cxa*\",\"__cxxabiv1::*\",\"__floatscan\",\"__shgetc\",\"__toread\",\"__vfprintf_internal\",\"__stdio_*\",\"printf_core\",\"pop_arg\",\"operator.new*\",\"decltype*\",\"*scanf\",\"*printf\"]"
  # The stack that waits are unwound from is deep: the game's screens call each other.
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sINVOKE_RUN=0
  -sENVIRONMENT=web,worker,node
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=callMain,UTF8ToString,stringToUTF8,lengthBytesUTF8
  # No file system: the game writes no files on the page (its slots are kept
  # in IndexedDB by the page's own code), and its start builds none.
  -sFILESYSTEM=0)
set(TAMRIK_WEB_GAME_LIBS tamrik_page tamrik_play tamrik_screens tamrik_draw tamrik_game tamrik_files)

# tamrik.js and tamrik.wasm, for the site: the game alone.
add_executable(tamrik src/app/web_main.cpp)
target_link_libraries(tamrik PRIVATE ${TAMRIK_WEB_GAME_LIBS})
target_link_options(tamrik PRIVATE ${TAMRIK_WEB_LINK_OPTIONS})
set_target_properties(tamrik PROPERTIES SUFFIX ".js")

# The same with the program inside the script, for one page that plays from disk.
add_executable(tamrik_single src/app/web_main.cpp)
target_link_libraries(tamrik_single PRIVATE ${TAMRIK_WEB_GAME_LIBS})
target_link_options(tamrik_single PRIVATE ${TAMRIK_WEB_LINK_OPTIONS} -sSINGLE_FILE=1)
set_target_properties(tamrik_single PROPERTIES SUFFIX ".js")

# The world editor's test game: the game, whose first game starts in a room the
# editor gives and which never saves; fetched only by the editor.
add_executable(tamrik_test src/app/web_main.cpp)
target_link_libraries(tamrik_test PRIVATE ${TAMRIK_WEB_GAME_LIBS})
target_link_options(tamrik_test PRIVATE ${TAMRIK_WEB_LINK_OPTIONS})
target_compile_definitions(tamrik_test PRIVATE TAMRIK_TEST_GAME)
set_target_properties(tamrik_test PROPERTIES SUFFIX ".js")

else()

# The command line's runs, for the page's headless runs; the page is its window.
tamrik_module(tamrik_app app
  HEADERS atlas.h options.h run.h
  SOURCES options.cpp run.cpp atlas.cpp
  PUBLIC tamrik_files tamrik_game
  PRIVATE tamrik_play tamrik_screens tamrik_draw tamrik_headless tamrik_png tamrik_solver)
target_compile_definitions(tamrik_app PRIVATE TAMRIK_WEB)

# The command line (headless runs, world checks, the solver) as a program of its
# own, TamrikTools(): the page fetches it only when it first runs one. It never
# waits, so it has no Asyncify; its files are in memory.
set(TAMRIK_WEB_TOOLS_LINK_OPTIONS
  --no-entry
  -sMODULARIZE=1
  -sEXPORT_NAME=TamrikTools
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web,worker,node
  -sEXPORTED_FUNCTIONS=_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,stringToUTF8,lengthBytesUTF8)
add_executable(tamrik_tools src/app/web_tools_main.cpp)
target_link_libraries(tamrik_tools PRIVATE tamrik_app tamrik_png)
target_link_options(tamrik_tools PRIVATE ${TAMRIK_WEB_TOOLS_LINK_OPTIONS})
set_target_properties(tamrik_tools PROPERTIES SUFFIX ".js")
add_executable(tamrik_tools_single src/app/web_tools_main.cpp)
target_link_libraries(tamrik_tools_single PRIVATE tamrik_app tamrik_png)
target_link_options(tamrik_tools_single PRIVATE ${TAMRIK_WEB_TOOLS_LINK_OPTIONS} -sSINGLE_FILE=1)
set_target_properties(tamrik_tools_single PROPERTIES SUFFIX ".js")

endif()
