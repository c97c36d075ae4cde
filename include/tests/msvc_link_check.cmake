# Compiles msvc_host.cpp with clang-cl and links it with lld-link against an
# import library made from one of the DLL's .def files, as a host built with
# Microsoft's tools links; the library is on the search path only, so it is
# found through the header's #pragma comment(lib) or not at all.
#   cmake -DTARGET=i686-pc-windows-msvc -DMACHINE=i386 -DDEF=BrelDravo.def
#         -DSOURCE=msvc_host.cpp -DINCLUDE=dir -DWORK=dir "-DFLAGS=/Gz;..."
#         -DEXPECT=links|unresolved -P msvc_link_check.cmake
# links: the link succeeds; unresolved: it fails on BrelDravo's names.
cmake_minimum_required(VERSION 3.25)
find_program(clang clang-14 REQUIRED)
find_program(lld_link lld-link-14 REQUIRED)
find_program(dlltool llvm-dlltool-14 REQUIRED)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${dlltool} -m ${MACHINE} -d ${DEF} -l ${WORK}/BrelDravo.lib
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${clang} --driver-mode=cl --target=${TARGET} /nologo /GS- /GR- /EHs-c- /Zl /W4 /WX ${FLAGS}
          /I${INCLUDE} /Fo${WORK}/host.obj /c -- ${SOURCE}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${lld_link} /nologo /subsystem:console /entry:hostMain /libpath:${WORK}
          /out:${WORK}/host.exe ${WORK}/host.obj
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(EXPECT STREQUAL "links")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the host does not link:\n${out}")
  endif()
elseif(EXPECT STREQUAL "unresolved")
  if(result EQUAL 0 OR NOT out MATCHES "undefined symbol: .*Dravo")
    message(FATAL_ERROR "expected BrelDravo's names unresolved; exit ${result}:\n${out}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is links or unresolved, not '${EXPECT}'")
endif()
