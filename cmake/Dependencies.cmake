# Third-party libraries, gathered in one INTERFACE target, maxbip_deps, that
# maxbip_core links PUBLIC. Included before any target is made, so that the
# run path set here reaches every program. Each find says on one line what it
# found and, when it fell back, what the fallback costs.
#
#   bash tools/install-deps.sh    installs everything found here (Debian)

add_library(maxbip_deps INTERFACE)

# LAPACK. OpenBLAS's eigenvalue routines are several times faster than the
# reference ones. Its serial build is preferred: the threaded one keeps a
# pool of idle threads that burns time even when told to use one. Either way
# the eigenvalue routines run on one thread.
find_library(OPENBLAS_SERIAL_LIBRARY openblas
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/openblas-serial NO_DEFAULT_PATH)
find_library(OPENBLAS_LIBRARY openblas)
if(OPENBLAS_SERIAL_LIBRARY)
  target_link_libraries(maxbip_deps INTERFACE ${OPENBLAS_SERIAL_LIBRARY})
  # The serial build shares its file name with the threaded one, so the
  # programs look in its directory first, installed or not.
  get_filename_component(openblas_dir ${OPENBLAS_SERIAL_LIBRARY} DIRECTORY)
  set(CMAKE_BUILD_RPATH ${openblas_dir})
  set(CMAKE_INSTALL_RPATH ${openblas_dir})
  message(STATUS "LAPACK: OpenBLAS, serial build (${OPENBLAS_SERIAL_LIBRARY})")
elseif(OPENBLAS_LIBRARY)
  target_link_libraries(maxbip_deps INTERFACE ${OPENBLAS_LIBRARY})
  message(STATUS "LAPACK: OpenBLAS (${OPENBLAS_LIBRARY}) (its serial build not found: "
    "a threaded build's idle thread pool slows the semidefinite engine; "
    "install libopenblas-serial-dev)")
else()
  find_package(LAPACK)
  if(NOT LAPACK_FOUND)
    message(FATAL_ERROR "LAPACK not found: install libopenblas-serial-dev "
      "or liblapack-dev (bash tools/install-deps.sh installs them)")
  endif()
  target_link_libraries(maxbip_deps INTERFACE LAPACK::LAPACK)
  message(STATUS "LAPACK: reference LAPACK (${LAPACK_LIBRARIES}) (OpenBLAS serial build "
    "not found: the semidefinite engine runs several times slower; "
    "install libopenblas-serial-dev)")
endif()

# Task scheduler: oneTBB, required.
find_package(TBB QUIET)
if(NOT TBB_FOUND)
  message(FATAL_ERROR "oneTBB not found: install libtbb-dev "
    "(bash tools/install-deps.sh installs it)")
endif()
target_link_libraries(maxbip_deps INTERFACE TBB::tbb)
get_target_property(tbb_location TBB::tbb LOCATION)
message(STATUS "Task library: oneTBB ${TBB_VERSION} (${tbb_location})")

# LP solver: COIN-OR CLP, optional. Code that needs it links maxbip_clp,
# which also defines MAXBIP_HAVE_CLP=1, and is built only when the variable
# MAXBIP_HAVE_CLP is true.
set(MAXBIP_HAVE_CLP FALSE)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(CLP QUIET IMPORTED_TARGET GLOBAL clp)
endif()
if(CLP_FOUND)
  add_library(maxbip_clp INTERFACE)
  target_link_libraries(maxbip_clp INTERFACE PkgConfig::CLP)
  set(MAXBIP_HAVE_CLP TRUE)
  set(clp_what "COIN-OR CLP ${CLP_VERSION} (pkg-config)")
else()
  # Without pkg-config: the library and the one it is built on.
  find_path(CLP_INCLUDE_DIR ClpSimplex.hpp PATH_SUFFIXES coin coinor)
  find_library(CLP_LIBRARY Clp)
  find_library(COINUTILS_LIBRARY CoinUtils)
  if(CLP_INCLUDE_DIR AND CLP_LIBRARY AND COINUTILS_LIBRARY)
    add_library(maxbip_clp INTERFACE)
    target_include_directories(maxbip_clp SYSTEM INTERFACE ${CLP_INCLUDE_DIR})
    target_link_libraries(maxbip_clp INTERFACE ${CLP_LIBRARY} ${COINUTILS_LIBRARY})
    set(MAXBIP_HAVE_CLP TRUE)
    set(clp_what "COIN-OR CLP (${CLP_LIBRARY})")
  endif()
endif()
if(MAXBIP_HAVE_CLP)
  target_compile_definitions(maxbip_clp INTERFACE MAXBIP_HAVE_CLP=1)
  message(STATUS "LP solver: ${clp_what}")
else()
  message(STATUS "LP solver: not found (the sparse branch-and-cut engine is left out; "
    "install coinor-libclp-dev)")
endif()
