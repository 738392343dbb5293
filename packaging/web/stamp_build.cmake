# Names the site's build and stamps the name in, so that the page only ever
# runs files of one build together. The build's name is a hash of every file
# the page loads; index.html (from its template) asks for the page's files
# with that name in their URLs, so that no cache, the browser's or a host's,
# can hand a page of one build a file of another, and tells page.js the
# module's SHA-256 and size. The service worker (offline.js, from
# offline.js.in) keeps the build's files under the URLs the page asks for,
# each with its SHA-256, and is named after the build too.
#   cmake -DSITE=DIR -DPAGE=SOURCE_DIR -P stamp_build.cmake
# SITE holds the built files; PAGE the templates index.html and offline.js.in.
# (The policies of today's CMake: the old ones would expand the @BUILD@ this
# script looks for in the template.)
cmake_policy(VERSION 3.16)
file(GLOB files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files index.html offline.js)
set(hashes "")
foreach(name IN LISTS files)
  file(SHA256 ${SITE}/${name} hash_${name})
  string(APPEND hashes "${hash_${name}}")
endforeach()
string(SHA256 build "${hashes}")
string(SUBSTRING ${build} 0 16 BUILD)
set(WASM_SHA256 ${hash_upswing.wasm})
file(SIZE ${SITE}/upswing.wasm WASM_BYTES)
configure_file(${PAGE}/index.html ${SITE}/index.html @ONLY)

# The page's own address and index.html are one file; the files index.html
# names with the build in their URLs are kept under those URLs.
file(READ ${PAGE}/index.html template)
file(SHA256 ${SITE}/index.html hash)
set(kept "'./': '${hash}'" "'index.html': '${hash}'")
foreach(name IN LISTS files)
  set(url ${name})
  string(FIND "${template}" "${name}?v=@BUILD@" versioned)
  if(versioned GREATER_EQUAL 0)
    set(url "${name}?v=${BUILD}")
  endif()
  list(APPEND kept "'${url}': '${hash_${name}}'")
endforeach()
list(JOIN kept ",\n  " FILES)
configure_file(${PAGE}/offline.js.in ${SITE}/offline.js @ONLY)
