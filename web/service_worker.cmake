# Writes the page's service worker (sw.js) into the page's folder, from
# web/sw.js.in: the files it keeps, the font atlases in the page's atlases/
# it keeps in the background, and a cache name from the hash of all their
# contents, so that a new build replaces the old one's cache.
# cmake -DPAGE_DIR=<folder> -DTEMPLATE=<sw.js.in> -DFILES=<name>,<name>,... -P service_worker.cmake
string(REPLACE "," ";" FILES "${FILES}")
file(GLOB ATLASES RELATIVE "${PAGE_DIR}" "${PAGE_DIR}/atlases/*.atlas")
list(SORT ATLASES)
set(hashes "")
set(kept "")
foreach(name IN LISTS FILES)
  file(SHA256 "${PAGE_DIR}/${name}" hash)
  string(APPEND hashes "${name} ${hash}\n")
  list(APPEND kept "'${name}'")
endforeach()
set(atlases "")
foreach(name IN LISTS ATLASES)
  file(SHA256 "${PAGE_DIR}/${name}" hash)
  string(APPEND hashes "${name} ${hash}\n")
  list(APPEND atlases "'${name}'")
endforeach()
string(SHA256 CONTENT_HASH "${hashes}")
string(SUBSTRING "${CONTENT_HASH}" 0 16 CONTENT_HASH)
list(JOIN kept ", " KEPT_FILES)
list(JOIN atlases ", " ATLAS_FILES)
configure_file("${TEMPLATE}" "${PAGE_DIR}/sw.js" @ONLY)
