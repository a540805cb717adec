# The plug-in bundle's info file, written to `out` with the project's version; its identifier is the one the
# code looks the bundle up by. The fuzz project writes the same file as a seed.
function(zemra_info_plist out)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../platform/AsyncProgressUI.h _id_line
       REGEX "kZemraPluginBundleIdentifier =")
  string(REGEX REPLACE ".*= \"([^\"]+)\".*" "\\1" ZEMRA_PLUGIN_BUNDLE_ID "${_id_line}")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Info.plist.in "${out}" @ONLY)
endfunction()
