# Every dependency is a Debian 12 package, found through its CMake config, a CMake find
# module or pkg-config. scripts/setup.sh installs them all; for the Windows build,
# scripts/setup-windows.sh builds the same libraries from Debian's sources into the prefix the
# toolchain file names. Windows draws text with GDI and has its own dialogs, so FreeType,
# fontconfig and GTK are Linux-only.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(tinyxml2 REQUIRED)
# Render-command materials and the identities of history entries.
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)

if(POINTBRIDGE_WITH_GUI)
  find_package(OpenGL REQUIRED)
  find_package(GLEW REQUIRED)
  find_package(glfw3 3.3 REQUIRED)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  find_package(ZLIB REQUIRED)
  pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
  if(UNIX AND NOT APPLE)
    find_package(Freetype REQUIRED)
    find_package(Fontconfig REQUIRED)
    pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
    # Here rather than in the folders that use it, so that its targets are seen everywhere,
    # the layering check's list of what each target links included.
    find_package(X11 REQUIRED)
  endif()
endif()

if(BUILD_TESTING)
  find_package(GTest REQUIRED)
endif()
if(POINTBRIDGE_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
