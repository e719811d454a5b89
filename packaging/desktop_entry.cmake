# Run by `cmake --install`: writes the menu entry for the prefix chosen then, so that it starts the
# installed program and shows the installed icon by their full paths (the prefix may be off PATH).
set(TB_TRYEXEC "${CMAKE_INSTALL_PREFIX}/${TB_BINDIR}/throwback")
set(TB_EXEC "${TB_TRYEXEC}")
if(TB_EXEC MATCHES " ")
  set(TB_EXEC "\"${TB_EXEC}\"")
endif()
set(TB_ICON "${CMAKE_INSTALL_PREFIX}/${TB_ICONDIR}/throwback.png")
# One file per prefix, so that installs to several prefixes at once do not share it.
string(MD5 prefix_key "${CMAKE_INSTALL_PREFIX}")
set(entry "${TB_DESKTOP_DIR}/${prefix_key}/throwback.desktop")
configure_file("${TB_DESKTOP_IN}" "${entry}" @ONLY)
file(INSTALL "${entry}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${TB_APPSDIR}")
