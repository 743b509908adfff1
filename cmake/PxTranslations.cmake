# Translation catalogues: gettext .po files compiled by msgfmt at build time.

# px_add_translations(<target> DOMAIN <domain> PO_DIR <dir>)
# Compiles every <lang>.po in <dir> into
# ${PROJECT_BINARY_DIR}/bin/locale/<lang>/LC_MESSAGES/<domain>.mo, where the
# run-time reader looks by default (beside the executables), and makes
# <target> depend on them so they are up to date whenever it is built; the
# catalogues of all but test targets are built by the run target px_run too.
function(px_add_translations target)
  cmake_parse_arguments(ARG "" "DOMAIN;PO_DIR" "" ${ARGN})
  if(NOT TARGET ${target})
    message(FATAL_ERROR "px_add_translations: no target named '${target}'")
  endif()
  if(NOT ARG_DOMAIN)
    message(FATAL_ERROR "px_add_translations(${target}): DOMAIN is required")
  endif()
  if(NOT ARG_PO_DIR)
    message(FATAL_ERROR "px_add_translations(${target}): PO_DIR is required")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "px_add_translations(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  find_program(MSGFMT msgfmt REQUIRED)

  # CONFIGURE_DEPENDS: a catalogue added later joins without a manual re-run.
  file(GLOB po_files CONFIGURE_DEPENDS ${ARG_PO_DIR}/*.po)
  set(mo_files "")
  foreach(po IN LISTS po_files)
    get_filename_component(lang ${po} NAME_WLE)
    set(mo_dir ${PROJECT_BINARY_DIR}/bin/locale/${lang}/LC_MESSAGES)
    set(mo ${mo_dir}/${ARG_DOMAIN}.mo)
    add_custom_command(
      OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${mo_dir}
      COMMAND ${MSGFMT} --check-format -o ${mo} ${po}
      DEPENDS ${po}
      COMMENT "Compiling ${ARG_DOMAIN} catalogue ${lang}"
      VERBATIM)
    list(APPEND mo_files ${mo})
  endforeach()

  # One target per domain: two calls for one domain would write the same files.
  set(catalogues px_translations_${ARG_DOMAIN})
  if(TARGET ${catalogues})
    message(FATAL_ERROR "px_add_translations: domain '${ARG_DOMAIN}' is already compiled")
  endif()
  add_custom_target(${catalogues} DEPENDS ${mo_files})
  add_dependencies(${target} ${catalogues})
  get_target_property(for_test ${target} PX_TEST)
  if(NOT for_test AND COMMAND px_run_target)
    px_run_target(${catalogues})
  endif()
endfunction()
