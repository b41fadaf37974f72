# HiGHS, built once per source tree from the source distribution of the
# registry's highspy package (fetched with pip from the configured index) and
# linked statically into the library and the batch worker.
#
# The build lands in VDL_HIGHS_DIR (default build/highs-<version> in the
# source tree), which every later build reuses: pip builds for each Python
# version, the development and sanitizer builds.  HiGHS's build is plain C++
# and independent of the interpreter.  Setting VDL_HIGHS_DIR (a CMake or
# environment variable) to another folder shares one HiGHS build between
# checkouts.
#
# The patches in cmake/patches/highs-*.patch (our own fixes, each saying what
# it fixes and why) are applied to the unpacked source before it compiles.
# The stamp of a finished build names the compiler and a digest of the
# patches, so a build made without them, or with others, is redone.
#
# Defines the imported target highs::highs.

set(VDL_HIGHS_VERSION 1.16.0)
if(DEFINED ENV{VDL_HIGHS_DIR})
  set(_highs_default "$ENV{VDL_HIGHS_DIR}")
else()
  set(_highs_default "${CMAKE_SOURCE_DIR}/build/highs-${VDL_HIGHS_VERSION}")
endif()
set(VDL_HIGHS_DIR "${_highs_default}" CACHE PATH "Folder where HiGHS ${VDL_HIGHS_VERSION} is built once and kept")
set(_highs_prefix "${VDL_HIGHS_DIR}/install")
file(GLOB _highs_patches "${CMAKE_CURRENT_LIST_DIR}/patches/highs-*.patch")
list(SORT _highs_patches)
set(_highs_patch_text "")
foreach(_patch IN LISTS _highs_patches)
  file(READ "${_patch}" _text)
  string(APPEND _highs_patch_text "${_text}")
endforeach()
string(SHA256 _highs_patch_digest "${_highs_patch_text}")
string(SUBSTRING "${_highs_patch_digest}" 0 12 _highs_patch_digest)
set(_highs_stamp
  "${_highs_prefix}/built-with-${CMAKE_CXX_COMPILER_ID}-${CMAKE_CXX_COMPILER_VERSION}-patches-${_highs_patch_digest}")

# Runs a step of the HiGHS build, stopping the configuration with its output
# when it fails.  The compile step's own output is the build's progress.
function(_vdl_highs_step what)
  if(what STREQUAL "compiling")
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
    set(out "(its output is above)")
  else()
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "HiGHS ${VDL_HIGHS_VERSION}: ${what} failed:\n${out}")
  endif()
endfunction()

# Applies each patch to the unpacked tree with patch(1), or git apply where
# patch is missing.
function(_vdl_apply_highs_patches tree)
  if(NOT _highs_patches)
    return()
  endif()
  find_program(VDL_PATCH_PROGRAM patch)
  find_program(VDL_GIT_PROGRAM git)
  foreach(patch_file IN LISTS _highs_patches)
    get_filename_component(name "${patch_file}" NAME)
    message(STATUS "HiGHS ${VDL_HIGHS_VERSION}: applying ${name}")
    if(VDL_PATCH_PROGRAM)
      _vdl_highs_step("applying ${name}" "${VDL_PATCH_PROGRAM}" -p1 --forward --batch
        -d "${tree}" -i "${patch_file}")
    elseif(VDL_GIT_PROGRAM)
      _vdl_highs_step("applying ${name}" "${VDL_GIT_PROGRAM}" -C "${tree}" apply -p1 "${patch_file}")
    else()
      message(FATAL_ERROR "HiGHS ${VDL_HIGHS_VERSION}: applying ${name} needs patch or git on the PATH")
    endif()
  endforeach()
endfunction()

function(_vdl_build_highs)
  set(download "${VDL_HIGHS_DIR}/download")
  set(source "${VDL_HIGHS_DIR}/src")
  set(build "${VDL_HIGHS_DIR}/build")
  file(REMOVE_RECURSE "${source}" "${build}" "${_highs_prefix}")
  file(MAKE_DIRECTORY "${download}" "${source}")

  set(sdist "${download}/highspy-${VDL_HIGHS_VERSION}.tar.gz")
  if(NOT EXISTS "${sdist}")
    message(STATUS "HiGHS ${VDL_HIGHS_VERSION}: fetching highspy's source distribution with pip")
    _vdl_highs_step("pip download"
      "${Python_EXECUTABLE}" -m pip download "highspy==${VDL_HIGHS_VERSION}"
      --no-binary highspy --no-deps --disable-pip-version-check -d "${download}")
  endif()
  _vdl_highs_step("unpacking ${sdist}" "${CMAKE_COMMAND}" -E tar xzf "${sdist}"
    WORKING_DIRECTORY "${source}")
  set(tree "${source}/highspy-${VDL_HIGHS_VERSION}")
  # The package leaves out the command-line program's folder and the
  # pkg-config template, both of which HiGHS's CMake file names
  # unconditionally; neither is part of the library.
  if(NOT EXISTS "${tree}/app/CMakeLists.txt")
    file(WRITE "${tree}/app/CMakeLists.txt" "")
  endif()
  if(NOT EXISTS "${tree}/highs.pc.in")
    file(WRITE "${tree}/highs.pc.in" "")
  endif()
  _vdl_apply_highs_patches("${tree}")

  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
    set(cores "$ENV{CMAKE_BUILD_PARALLEL_LEVEL}")
  endif()
  message(STATUS "HiGHS ${VDL_HIGHS_VERSION}: compiling once into ${VDL_HIGHS_DIR} "
                 "on ${cores} cores (about 8 CPU-minutes; CMAKE_BUILD_PARALLEL_LEVEL sets the cores)")
  _vdl_highs_step("configuring" "${CMAKE_COMMAND}" -S "${tree}" -B "${build}"
    -G "${CMAKE_GENERATOR}"
    "-DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}"
    "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
    "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}"
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_INSTALL_PREFIX=${_highs_prefix}"
    -DCMAKE_INSTALL_LIBDIR=lib
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON
    -DBUILD_SHARED_LIBS=OFF
    -DBUILD_SHARED_EXTRAS_LIB=OFF
    -DBUILD_TESTING=OFF
    -DBUILD_EXAMPLES=OFF
    -DZLIB=OFF)
  _vdl_highs_step("compiling" "${CMAKE_COMMAND}" --build "${build}" --parallel ${cores})
  _vdl_highs_step("installing" "${CMAKE_COMMAND}" --install "${build}")
  file(REMOVE_RECURSE "${source}" "${build}")
  file(WRITE "${_highs_stamp}" "")
  message(STATUS "HiGHS ${VDL_HIGHS_VERSION}: built")
endfunction()

# Builds running side by side in one tree wait for each other here.
file(MAKE_DIRECTORY "${VDL_HIGHS_DIR}")
file(LOCK "${VDL_HIGHS_DIR}/.lock" GUARD PROCESS TIMEOUT 3600)
if(NOT EXISTS "${_highs_stamp}")
  _vdl_build_highs()
endif()
file(LOCK "${VDL_HIGHS_DIR}/.lock" RELEASE)

find_package(Threads REQUIRED)
# The package is found in this VDL_HIGHS_DIR, not one a previous configure
# of this build folder cached.
unset(highs_DIR CACHE)
find_package(highs ${VDL_HIGHS_VERSION} EXACT CONFIG REQUIRED PATHS "${_highs_prefix}" NO_DEFAULT_PATH)
message(STATUS "HiGHS ${VDL_HIGHS_VERSION}: ${_highs_prefix}")
