# Cross-builds 64-bit Windows programs on Debian with MinGW-w64's POSIX-threads compilers.
# The third-party libraries come from the prefix that scripts/setup-windows.sh fills (static
# builds of Debian's source packages); POINTBRIDGE_WINDOWS_PREFIX or the environment variable
# of the same name points elsewhere. The programs link statically: they need no DLL beyond
# the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_triplet}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

if(NOT POINTBRIDGE_WINDOWS_PREFIX)
  if(DEFINED ENV{POINTBRIDGE_WINDOWS_PREFIX})
    set(POINTBRIDGE_WINDOWS_PREFIX "$ENV{POINTBRIDGE_WINDOWS_PREFIX}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(POINTBRIDGE_WINDOWS_PREFIX "$ENV{XDG_CACHE_HOME}/pointbridge-windows/current")
  else()
    set(POINTBRIDGE_WINDOWS_PREFIX "$ENV{HOME}/.cache/pointbridge-windows/current")
  endif()
endif()
set(POINTBRIDGE_WINDOWS_PREFIX "${POINTBRIDGE_WINDOWS_PREFIX}" CACHE PATH
  "Prefix holding the Windows builds of the third-party libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES POINTBRIDGE_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH "${POINTBRIDGE_WINDOWS_PREFIX}" /usr/${_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static archives only: CMake's Windows rules would otherwise prefer import libraries such as
# the libz.dll.a that Debian's zlib package ships beside libz.a.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ZLIB_LIBRARY /usr/${_triplet}/lib/libz.a CACHE FILEPATH "Static zlib for Windows")
set(ZLIB_INCLUDE_DIR /usr/${_triplet}/include CACHE PATH "zlib headers for Windows")
set(GLEW_USE_STATIC_LIBS ON)

# pkg-config must see the Windows libraries' .pc files only, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${POINTBRIDGE_WINDOWS_PREFIX}/lib/pkgconfig:${POINTBRIDGE_WINDOWS_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
