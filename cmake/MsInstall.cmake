# What `cmake --install` puts in place for a host developer: the library and the host stand-ins
# (shared, versioned), the headers a host includes, the program with its man page, the CMake
# package MeshSimplifier and the pkg-config file meshsimplifier.pc. Everything carries the one
# project version of the top CMakeLists.txt. The Python module's pieces are not among them: they
# belong to the component "python" (python/CMakeLists.txt), which only setup.py installs.
include(GNUInstallDirs)
# Debian's package names are lower case, and its documentation folders are named after them.
# (GNUInstallDirs may have been included before, by a test framework's sources, so the folder is
# set after it, unless chosen in the cache.)
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
  set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/meshsimplifier)
endif()
include(CMakePackageConfigHelpers)

set(msLibraries MeshSimplifier Polykern ovHeap OvDebugApi)
set(msIncludeDir ${CMAKE_INSTALL_INCLUDEDIR}/MeshSimplifier)
set(msPackageDir ${CMAKE_INSTALL_LIBDIR}/cmake/MeshSimplifier)

# Below 1.0 a minor release may change the binary interface, so the SONAME carries it too.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(msSoVersion ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  set(msCompatibility SameMinorVersion)
else()
  set(msSoVersion ${PROJECT_VERSION_MAJOR})
  set(msCompatibility SameMajorVersion)
endif()
set_target_properties(${msLibraries} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${msSoVersion})

# Installed, the libraries find each other in their own folder and the program finds them from
# bin/, wherever the prefix is.
if(NOT WIN32)
  file(RELATIVE_PATH msBinToLib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(${msLibraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
  if(TARGET meshsimplify)
    set_target_properties(meshsimplify PROPERTIES INSTALL_RPATH "$ORIGIN/${msBinToLib}")
  endif()
endif()

install(TARGETS ${msLibraries} EXPORT MeshSimplifierTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${msIncludeDir})

# Exactly the headers that MeshSimplifierAdapter/QSlimSimplifierAdapter.h and Polykern/Polykern.h
# include, directly or not (scripts/package.sh checks the list against the compiler's view).
install(FILES
  ${PROJECT_SOURCE_DIR}/MeshSimplifier/MeshSimplifierAdapter/QSlimSimplifierAdapter.h
  ${PROJECT_SOURCE_DIR}/MeshSimplifier/MeshSimplifierAdapter/SimplifierProgress.h
  DESTINATION ${msIncludeDir}/MeshSimplifierAdapter)
set(msPolykernHeaders CHECK_LEVEL G3CheckReport G3Edge G3ExData G3Facet G3Normal G3Obj G3Point
  G3Shell G3ShellExDataProvider G3Surface G3TexCoo G3Vertex GObj Polykern)
list(TRANSFORM msPolykernHeaders REPLACE "(.+)" "${PROJECT_SOURCE_DIR}/host/Polykern/\\1.h")
install(FILES ${msPolykernHeaders} DESTINATION ${msIncludeDir}/Polykern)
install(FILES ${PROJECT_SOURCE_DIR}/host/ovHeap/GArrayCollection.h
  ${PROJECT_SOURCE_DIR}/host/ovHeap/GObj.h DESTINATION ${msIncludeDir}/ovHeap)

if(TARGET meshsimplify)
  install(TARGETS meshsimplify RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/tools/meshsimplify/meshsimplify.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# find_package(MeshSimplifier CONFIG): MeshSimplifier::MeshSimplifier, whose link interface
# brings MeshSimplifier::Polykern, ::ovHeap and ::OvDebugApi along.
install(EXPORT MeshSimplifierTargets NAMESPACE MeshSimplifier:: DESTINATION ${msPackageDir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/packaging/MeshSimplifierConfig.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/MeshSimplifierConfig.cmake INSTALL_DESTINATION ${msPackageDir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/MeshSimplifierConfigVersion.cmake
  COMPATIBILITY ${msCompatibility})
install(FILES ${PROJECT_BINARY_DIR}/packaging/MeshSimplifierConfig.cmake
  ${PROJECT_BINARY_DIR}/packaging/MeshSimplifierConfigVersion.cmake DESTINATION ${msPackageDir})

# pkg-config: paths relative to the .pc file's own folder, so that an unpacked archive works
# wherever it lies.
file(RELATIVE_PATH msPcToPrefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" msPcToPrefix "${msPcToPrefix}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/meshsimplifier.pc.in
  ${PROJECT_BINARY_DIR}/packaging/meshsimplifier.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/meshsimplifier.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.md
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt
  ${PROJECT_SOURCE_DIR}/examples/simplify-host.cpp DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
if(WIN32)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-Windows.txt
    ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)
  if(MS_MINGW_RUNTIME_NOTICE)
    install(FILES ${MS_MINGW_RUNTIME_NOTICE} DESTINATION ${CMAKE_INSTALL_DOCDIR}
      RENAME mingw-w64-runtime-copyright.txt)
  endif()
endif()
