# Writes the site's service worker (offline.js) from offline.js.in: its cache
# is named after a hash of every file it keeps, so each build that changes
# any of them gets a cache of its own.
#   cmake -DSITE=DIR -DTEMPLATE=offline.js.in "-DFILES=a;b" -P offline_worker.cmake
set(hashes "")
set(quoted "")
foreach(name IN LISTS FILES)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND hashes "${hash}")
  list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
list(JOIN quoted ", " SITE_FILES)
configure_file(${TEMPLATE} ${SITE}/offline.js @ONLY)
