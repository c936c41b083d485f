# Every target of ours gets the same warning set through this interface target.
add_library(pointbridge_warnings INTERFACE)
add_library(pointbridge::warnings ALIAS pointbridge_warnings)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(pointbridge_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
elseif(MSVC)
  target_compile_options(pointbridge_warnings INTERFACE /W4)
endif()

# The whole tree includes headers by their path from the project root, e.g. "engine/base/Ref.h".
add_library(pointbridge_include_root INTERFACE)
target_include_directories(pointbridge_include_root INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(pointbridge_warnings INTERFACE pointbridge_include_root)
