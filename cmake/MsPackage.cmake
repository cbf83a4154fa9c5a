# Packages of what cmake/MsInstall.cmake installs, made with CPack in the build folder:
#   Linux:   cpack -G DEB (a Debian package, installed under /usr) and cpack -G TGZ (the same
#            files under bin/, lib/, include/ and share/, to unpack anywhere)
#   Windows: cpack -G ZIP (the DLL set with the headers, import libraries and README.txt)
# The Python module has its own package, a wheel (python/setup.py).
set(CPACK_PACKAGE_NAME meshsimplifier)
set(CPACK_PACKAGE_VENDOR "MeshSimplifier developers")
set(CPACK_PACKAGE_CONTACT "MeshSimplifier developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Mesh simplification library for a CAD host, with the meshsimplify program")
set(CPACK_PACKAGE_DESCRIPTION
  "A shared library that simplifies a host's polygon surface by quadric-error pair contraction \
through its exported C entry point, QSlimSimplifierAdapter; stand-ins for the host's geometry, \
pool-heap and trace libraries; the headers, CMake package and pkg-config file to build a host \
against them; and meshsimplify, which simplifies mesh files (OBJ, PLY, OFF, STL, glTF and the \
formats Assimp reads).")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Debug information stays in the build tree; the packages carry stripped binaries, as Debian's do.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME meshsimplifier-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_PACKAGE_FILE_NAME meshsimplifier-${PROJECT_VERSION}-Linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  # The run-time packages (libc, libstdc++, Assimp, Embree) from what the binaries link,
  # through dpkg-shlibdeps; our own libraries are found inside the package.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_LIBDIR})
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
endif()

include(CPack)
