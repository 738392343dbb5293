# Hardened build by default: stack protector and _FORTIFY_SOURCE everywhere;
# on ELF systems PIE, full RELRO with BIND_NOW, and CET/stack-clash
# protection where the compiler has them; on Windows a relocatable image
# with 64-bit ASLR and DEP (mingw's linker links no PIE and knows no RELRO).
# Included before any target, so it applies to everything we build. It adds
# no warnings; UPSWING_WERROR stays as the root file sets it.
option(UPSWING_HARDEN "Build with the usual hardening flags (PIE, RELRO, stack protector...)" ON)
# WebAssembly has no PIE, RELRO or native stack to guard: emscripten's
# builds take none of these flags.
if(NOT UPSWING_HARDEN OR EMSCRIPTEN)
  return()
endif()

add_compile_options(-fstack-protector-strong)

# _FORTIFY_SOURCE needs optimisation (glibc warns without it, and -Werror
# would make that fatal) and gets in the sanitizers' way, so it is used only
# in the optimised configurations without sanitizers. -U first: some
# compilers predefine it.
if(NOT UPSWING_SANITIZE)
  set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  add_compile_options($<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)
endif()

if(WIN32)
  # mingw's stack protector and checked string calls live in libssp, which
  # the compiler driver links only when told at link time too. Windows
  # already probes every large stack frame page by page.
  add_link_options(-fstack-protector-strong)
  add_link_options(LINKER:--dynamicbase LINKER:--nxcompat LINKER:--high-entropy-va)
  return()
endif()

include(CheckPIESupported)
include(CheckCXXCompilerFlag)

check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES C CXX)
if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
  message(FATAL_ERROR "UPSWING_HARDEN needs a toolchain that links PIE: ${pie_output}")
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "UPSWING_HAS${flag}" var)
  check_cxx_compiler_flag(${flag} ${var})
  if(${var})
    add_compile_options(${flag})
  endif()
endforeach()

add_link_options(LINKER:-z,relro LINKER:-z,now)
