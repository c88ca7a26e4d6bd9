# Installation of the shared library, its public headers, a CMake package
# (find_package(Zorvan) -> Zorvan::zorvan) and a pkg-config file (zorvan.pc).
# Both package files are relocatable: a prefix given to `cmake --install
# --prefix` or a copied tree works as well as the configured one.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZV_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Zorvan)

install(TARGETS zorvan EXPORT ZorvanTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
file(GLOB ZV_PUBLIC_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/*.h)
install(FILES ${ZV_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT ZorvanTargets NAMESPACE Zorvan:: DESTINATION ${ZV_CMAKE_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ZorvanConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ZorvanConfig.cmake INSTALL_DESTINATION ${ZV_CMAKE_PACKAGE_DIR})
# The library's SONAME changes with the major version.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZorvanConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZorvanConfig.cmake ${PROJECT_BINARY_DIR}/ZorvanConfigVersion.cmake
  DESTINATION ${ZV_CMAKE_PACKAGE_DIR})

# zorvan.pc names its directories from its own place (${pcfiledir}).
set(ZV_PREFIX ${CMAKE_INSTALL_PREFIX})
file(RELATIVE_PATH ZV_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${ZV_PREFIX})
string(REGEX REPLACE "/$" "" ZV_PC_PREFIX ${ZV_PC_PREFIX})
file(RELATIVE_PATH ZV_PC_LIBDIR ${ZV_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH ZV_PC_INCLUDEDIR ${ZV_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/zorvan.pc.in ${PROJECT_BINARY_DIR}/zorvan.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zorvan.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
