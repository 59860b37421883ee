pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
orvella_add_bench(hostile_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/HostileFiles.cpp
  LIBS orvella_foundation PkgConfig::LIBJPEG)
