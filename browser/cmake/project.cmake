# The browser build: ./web configures the unchanged top-level build with Emscripten's toolchain
# and this file as CMAKE_PROJECT_INCLUDE. It points the build at the libraries made under
# TB_WEB_DEPS (browser/deps) and at Debian's header-only packages, and gives the game's executable the
# page's link options once every target exists.
if(NOT EMSCRIPTEN OR NOT TB_WEB_DEPS)
  message(FATAL_ERROR "browser/cmake/project.cmake is for ./web: an Emscripten build with TB_WEB_DEPS set")
endif()
get_filename_component(TB_WEB_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

set(ENV{PKG_CONFIG_LIBDIR} "${TB_WEB_DEPS}/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Debian's glm and nlohmann-json headers, without the rest of /usr/include beside them.
set(TB_WEB_HEADERS "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${TB_WEB_HEADERS}")
foreach(dir glm nlohmann)
  file(CREATE_LINK "/usr/include/${dir}" "${TB_WEB_HEADERS}/${dir}" SYMBOLIC)
endforeach()
file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/nlohmann_json-config.cmake"
  "if(NOT TARGET nlohmann_json::nlohmann_json)\n  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\nendif()\n")
file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/glm-config.cmake"
  "if(NOT TARGET glm::glm)\n  add_library(glm::glm INTERFACE IMPORTED)\nendif()\n")
# The shims for what this toolchain's standard library lacks come first. Its coroutines are the
# experimental ones, which its compiler accepts with a warning on every coroutine.
include_directories(BEFORE SYSTEM "${TB_WEB_DIR}/compat" "${TB_WEB_HEADERS}")
add_compile_options(-Wno-deprecated-experimental-coroutine)

# SDL is ours (browser/deps), not the toolchain's built-in one; the runtime catches faults as exceptions.
add_compile_options(-sUSE_SDL=0 -fexceptions)
add_link_options(-sUSE_SDL=0 -fexceptions)

find_program(TB_PYTHON3 python3 REQUIRED)
set(TB_WEB_PAGE "${CMAKE_BINARY_DIR}/page" CACHE PATH "where the page is put together")

function(tb_web_page)
  # The game runs its own loop: each frame waits for the page's next animation frame (asyncify).
  # Progress lives in IndexedDB (pre.js). When main returns the program exits, as on the desktop.
  set_target_properties(throwback PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TB_WEB_PAGE}")
  target_link_options(throwback PRIVATE
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFORCE_FILESYSTEM -sEXIT_RUNTIME
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sEXPORTED_FUNCTIONS=_main,_malloc -sEXPORTED_RUNTIME_METHODS=ccall
    -lidbfs.js "--pre-js=${TB_WEB_DIR}/pre.js")
  set_property(TARGET throwback APPEND PROPERTY LINK_DEPENDS "${TB_WEB_DIR}/pre.js")
  # Content is a package of its own, so a changed file repacks it without linking the game again.
  file(GLOB_RECURSE content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
  add_custom_command(OUTPUT "${TB_WEB_PAGE}/content.data" "${TB_WEB_PAGE}/content.js"
    COMMAND "${TB_PYTHON3}" "${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py" "${TB_WEB_PAGE}/content.data"
            "--preload" "${CMAKE_SOURCE_DIR}/content@/content" "--js-output=${TB_WEB_PAGE}/content.js" --no-node
    DEPENDS ${content} VERBATIM)
  add_custom_command(OUTPUT "${TB_WEB_PAGE}/index.html" "${TB_WEB_PAGE}/icon.png"
    COMMAND ${CMAKE_COMMAND} -E copy "${TB_WEB_DIR}/index.html" "${TB_WEB_PAGE}/index.html"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/content/icons/throwback.png" "${TB_WEB_PAGE}/icon.png"
    DEPENDS "${TB_WEB_DIR}/index.html" "${CMAKE_SOURCE_DIR}/content/icons/throwback.png" VERBATIM)
  add_custom_target(tb_web_page ALL DEPENDS throwback "${TB_WEB_PAGE}/content.data" "${TB_WEB_PAGE}/index.html")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL tb_web_page)
