# Prints the module's size against its budget: upswing.wasm + upswing.js at
# most 300 KB together and 100 KB gzip-compressed (KB = 1000 bytes). Its
# scratch files go to WORK, not the site, which holds only the site's files.
#   cmake -DSITE=DIR -DWORK=DIR -P size_report.cmake
set(raw 0)
set(packed 0)
foreach(name upswing.wasm upswing.js)
  file(SIZE ${SITE}/${name} size)
  file(ARCHIVE_CREATE OUTPUT ${WORK}/${name}.size.gz PATHS ${SITE}/${name} FORMAT raw COMPRESSION GZip)
  file(SIZE ${WORK}/${name}.size.gz gz)
  file(REMOVE ${WORK}/${name}.size.gz)
  message(STATUS "${name}: ${size} bytes, ${gz} gzip")
  math(EXPR raw "${raw} + ${size}")
  math(EXPR packed "${packed} + ${gz}")
endforeach()
set(verdict "within the budget of 300000 / 100000")
if(raw GREATER 300000 OR packed GREATER 100000)
  set(verdict "OVER the budget of 300000 / 100000")
endif()
message(STATUS "upswing.wasm + upswing.js: ${raw} bytes, ${packed} gzip: ${verdict}")
