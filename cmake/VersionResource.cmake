include_guard(GLOBAL)

# pointbridge_add_version_resource(<target> <description>)
# Gives a Windows executable its version resource: the file version Windows shows and
# engine::Application::version() reports, the project's version with a fourth part 0.
# Elsewhere it does nothing.
function(pointbridge_add_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(POINTBRIDGE_RESOURCE_NAME "${target}")
  set(POINTBRIDGE_RESOURCE_DESCRIPTION "${description}")
  set(resource "${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/VersionResource.rc.in" "${resource}" @ONLY)
  target_sources(${target} PRIVATE "${resource}")
endfunction()

# The version text a program of this build reports.
if(WIN32)
  set(POINTBRIDGE_REPORTED_VERSION "${PROJECT_VERSION}.0")
else()
  set(POINTBRIDGE_REPORTED_VERSION "${PROJECT_VERSION}")
endif()
