# What both mingw-w64 toolchain files share; they set
# BRELDRAVO_MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR first. The posix thread
# model: it has the standard thread types GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${BRELDRAVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRELDRAVO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${BRELDRAVO_MINGW_TRIPLET}-windres)
set(CMAKE_DLLTOOL ${BRELDRAVO_MINGW_TRIPLET}-dlltool)
# The archive and object tools named too: the host's would make archives
# without an index for these objects (a tree configured before mingw-w64
# was installed caches them).
set(CMAKE_AR ${BRELDRAVO_MINGW_TRIPLET}-ar)
set(CMAKE_RANLIB ${BRELDRAVO_MINGW_TRIPLET}-ranlib)
set(CMAKE_OBJCOPY ${BRELDRAVO_MINGW_TRIPLET}-objcopy)
set(CMAKE_STRIP ${BRELDRAVO_MINGW_TRIPLET}-strip)
set(CMAKE_NM ${BRELDRAVO_MINGW_TRIPLET}-nm)

set(CMAKE_FIND_ROOT_PATH /usr/${BRELDRAVO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in: what is built imports only
# system DLLs and loads on a clean Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
