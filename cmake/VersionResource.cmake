include_guard(GLOBAL)

# The copyright line every program of the project carries.
set(POINTBRIDGE_COPYRIGHT "Copyright (C) 2026 the Pointbridge developers")

# pointbridge_add_version_resource(<target> <description> [PROGRAM])
# Gives a Windows executable its version resource: the product name, the description (short,
# as Task Manager names the process by it) beside the project's description, the copyright line, and the file version Windows shows and engine::Application::version()
# reports, the project's version with a fourth part 0. PROGRAM marks the programs a user
# starts, which also get the program icon and the application manifest (common controls 6,
# per-monitor DPI awareness, UTF-8 code page, supported Windows versions); the tests keep
# the system's defaults. Elsewhere it does nothing.
function(pointbridge_add_version_resource target description)
  cmake_parse_arguments(ARG "PROGRAM" "" "" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  set(POINTBRIDGE_RESOURCE_NAME "${target}")
  set(POINTBRIDGE_RESOURCE_DESCRIPTION "${description}")
  set(resource "${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/VersionResource.rc.in" "${resource}" @ONLY)
  target_sources(${target} PRIVATE "${resource}")
  if(ARG_PROGRAM)
    set(POINTBRIDGE_ICON_FILE "${PROJECT_SOURCE_DIR}/app/resources/pointbridge.ico")
    set(POINTBRIDGE_MANIFEST_FILE "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
    configure_file("${PROJECT_SOURCE_DIR}/app/resources/program.manifest.in" "${POINTBRIDGE_MANIFEST_FILE}" @ONLY)
    set(program_resource "${CMAKE_CURRENT_BINARY_DIR}/${target}-program.rc")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/ProgramResources.rc.in" "${program_resource}" @ONLY)
    target_sources(${target} PRIVATE "${program_resource}")
    # windres does not follow the files a script names; the build must.
    set_source_files_properties("${program_resource}" PROPERTIES
      OBJECT_DEPENDS "${POINTBRIDGE_ICON_FILE};${POINTBRIDGE_MANIFEST_FILE}")
  endif()
endfunction()

# The version text a program of this build reports.
if(WIN32)
  set(POINTBRIDGE_REPORTED_VERSION "${PROJECT_VERSION}.0")
else()
  set(POINTBRIDGE_REPORTED_VERSION "${PROJECT_VERSION}")
endif()
