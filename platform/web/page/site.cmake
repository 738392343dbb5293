# The site: everything a plain static host serves, in UPSWING_SITE_DIR --
# index.html, page.js, page.css, the manifest, the icons, upswing.js and
# upswing.wasm. Included by app/ for the `upswing` target in a web build.
set(page_dir ${CMAKE_CURRENT_LIST_DIR})

set_target_properties(upswing PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${UPSWING_SITE_DIR} SUFFIX .js)

# The module is made per game (play again starts a new one), runs only in a
# page, brings no file system and keeps its memory still, so the canvas can
# read the picture straight out of it.
target_link_options(upswing PRIVATE
  -Oz
  -sMODULARIZE=1
  -sEXPORT_NAME=createUpswing
  -sENVIRONMENT=web
  -sFILESYSTEM=0
  -sMALLOC=emmalloc
  -sALLOW_MEMORY_GROWTH=0
  -sINITIAL_MEMORY=4MB
  -sTOTAL_STACK=256KB
  -sDYNAMIC_EXECUTION=0
  -sTEXTDECODER=2)

set(page_files index.html page.js page.css manifest.webmanifest)
set(site_files "")
foreach(file IN LISTS page_files)
  add_custom_command(
    OUTPUT ${UPSWING_SITE_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${page_dir}/${file} ${UPSWING_SITE_DIR}/${file}
    DEPENDS ${page_dir}/${file})
  list(APPEND site_files ${UPSWING_SITE_DIR}/${file})
endforeach()

# The icon drawn by the game's own icon code, at the sizes a page and a home
# screen ask for: its pixels from art/'s icon tool, run on the build machine,
# the PNG from node's zlib.
foreach(size 48 192 512)
  set(png ${UPSWING_SITE_DIR}/icon-${size}.png)
  set(raw ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.rgba)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${UPSWING_SITE_DIR}
    COMMAND ${UPSWING_ICON_TOOL} --rgba ${size} ${raw}
    COMMAND node ${page_dir}/write_png.mjs ${raw} ${size} ${png}
    DEPENDS upswing_write_icon_source ${UPSWING_ICON_TOOL} ${page_dir}/write_png.mjs
    COMMENT "Drawing the ${size} px page icon")
  list(APPEND site_files ${png})
endforeach()

# The size budget, printed by every build that relinks the module.
add_custom_command(TARGET upswing POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSITE=${UPSWING_SITE_DIR} -P ${page_dir}/size_report.cmake
  VERBATIM)

add_custom_target(upswing_site ALL DEPENDS ${site_files} upswing)
