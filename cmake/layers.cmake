# Layers that the build holds. Each layer is a target linked only downward:
#   runtime < physics (Bullet private) < headless, desktop (backends) < game < bot < app
# Every source sees the tree's root (src/), so a layer is also told which headers it may not
# include: forbidden headers get stand-ins whose only line is an #error, found before the real
# ones. Backend libraries sit in system folders too (<SDL2/SDL.h>, <bullet/...>), so theirs are
# listed from the system's headers.

set(TB_FORBIDDEN_DIR "${CMAKE_BINARY_DIR}/forbidden")

# tb_forbid_headers(GROUP MESSAGE ROOT PREFIX PATTERN...): a stand-in under forbidden/GROUP for
# every header below ROOT that matches a PATTERN, at PREFIX plus its path below ROOT.
function(tb_forbid_headers group message root prefix)
  set(globs)
  foreach(pattern IN LISTS ARGN)
    list(APPEND globs "${root}/${pattern}")
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE "${root}" ${globs})
  foreach(header IN LISTS headers)
    set(stand_in "${TB_FORBIDDEN_DIR}/${group}/${prefix}${header}")
    if(NOT EXISTS "${stand_in}")
      file(WRITE "${stand_in}" "#error \"${message}\"\n")
    endif()
  endforeach()
endfunction()

set(TB_GAME_DIRS core flow weapon opponents input camera world ui audio)
set(game_patterns)
foreach(dir IN LISTS TB_GAME_DIRS)
  list(APPEND game_patterns "${dir}/*.h")
endforeach()
set(system_patterns SDL2/*.h AL/*.h epoxy/*.h GL/*.h GLES/*.h GLES2/*.h GLES3/*.h EGL/*.h bullet/*.h)

set(tb_src "${CMAKE_SOURCE_DIR}/src")
tb_forbid_headers(game "the runtime includes no game header" "${tb_src}" "" ${game_patterns} bot/*.h)
tb_forbid_headers(bot "the game includes nothing of the bot" "${tb_src}" "" bot/*.h)
tb_forbid_headers(physics "physics stands above the runtime" "${tb_src}" "" platform/physics/*.h)
tb_forbid_headers(physics_internal "Bullet stays inside the physics module" "${tb_src}" "" platform/physics/world.h)
tb_forbid_headers(headless "the headless backend is chosen by the app" "${tb_src}" "" platform/headless/*.h)
tb_forbid_headers(desktop "the desktop backend is chosen by the app" "${tb_src}" "" platform/desktop/*.h)
set(media_message "SDL, GL and OpenAL are included by the desktop backend only")
tb_forbid_headers(media "${media_message}" /usr/include "" SDL2/*.h AL/*.h epoxy/*.h GL/*.h GLES/*.h GLES2/*.h GLES3/*.h EGL/*.h)
# With the package's own include folder (-I/usr/include/SDL2) these names reach the same headers.
tb_forbid_headers(media "${media_message}" /usr/include/SDL2 "" *.h)
set(bullet_message "Bullet stays inside the physics module")
tb_forbid_headers(bullet "${bullet_message}" /usr/include "" bullet/*.h)
tb_forbid_headers(bullet "${bullet_message}" /usr/include/bullet "" *.h)

# tb_layer(TARGET LAYER): what sources of LAYER may not include.
function(tb_layer target layer)
  if(layer STREQUAL "runtime")
    set(groups game physics headless desktop media bullet)
  elseif(layer STREQUAL "physics")
    set(groups game headless desktop media)
  elseif(layer STREQUAL "headless")
    set(groups game physics_internal desktop media bullet)
  elseif(layer STREQUAL "desktop")
    set(groups game physics_internal headless bullet)
  elseif(layer STREQUAL "game")
    set(groups bot physics_internal headless desktop media bullet)
  elseif(layer STREQUAL "bot")
    set(groups physics_internal headless desktop media bullet)
  else()
    message(FATAL_ERROR "tb_layer: no layer ${layer}")
  endif()
  foreach(group IN LISTS groups)
    target_include_directories(${target} BEFORE PRIVATE "${TB_FORBIDDEN_DIR}/${group}")
  endforeach()
endfunction()
