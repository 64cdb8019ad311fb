# The third-party libraries of a cross build, as scripts/third-party.sh caches them: the
# toolchain file that includes this names the target (ZELTRA_THIRD_PARTY_TARGET), whose
# prefix goes on the search paths, so that find_package(Freetype) finds FreeType there as
# it finds an installed one. The prefix is the script's link to the entry in use: after a
# new entry the next build relinks with it. (The script's own check of a prefix that it
# has not kept yet gives ZELTRA_THIRD_PARTY_PREFIX.)
if(DEFINED ZELTRA_THIRD_PARTY_PREFIX)
elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(ZELTRA_THIRD_PARTY_PREFIX "$ENV{XDG_CACHE_HOME}/img_zeltra/third-party/${ZELTRA_THIRD_PARTY_TARGET}")
else()
  set(ZELTRA_THIRD_PARTY_PREFIX "$ENV{HOME}/.cache/img_zeltra/third-party/${ZELTRA_THIRD_PARTY_TARGET}")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${ZELTRA_THIRD_PARTY_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${ZELTRA_THIRD_PARTY_PREFIX}")
# FindFreetype that links a static FreeType with what it needs.
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/modules")
