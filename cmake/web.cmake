# The browser build (Emscripten). No SDL, libpng or GoogleTest here: the page
# is drawn and heard through host/web's own JavaScript layer. The content
# compilers run natively, from an ordinary build of this tree; AdPlug's HSC
# player, its Nuked OPL3 core (and the lighter Woody one) and libbinio's streams are compiled from
# Debian's source packages, unpacked by build.sh into ZEPA_WEB_DEPS.
set(ZEPA_NATIVE_TOOLS "" CACHE PATH "tools/ folder of a native build (the content compilers)")
set(ZEPA_WEB_DEPS "" CACHE PATH "Folder holding the unpacked adplug-* and libbinio-* sources")

# The content compilers, by the names tools/CMakeLists.txt gives them.
file(STRINGS ${PROJECT_SOURCE_DIR}/tools/CMakeLists.txt tool_lines REGEX "^add_executable\\(")
foreach(line ${tool_lines})
  string(REGEX REPLACE "^add_executable\\(([A-Za-z0-9_]+) .*" "\\1" tool "${line}")
  if(NOT EXISTS ${ZEPA_NATIVE_TOOLS}/${tool})
    message(FATAL_ERROR "No native ${tool} in ZEPA_NATIVE_TOOLS='${ZEPA_NATIVE_TOOLS}'")
  endif()
  add_executable(${tool} IMPORTED)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${ZEPA_NATIVE_TOOLS}/${tool})
endforeach()

function(zepa_find_source out pattern)
  file(GLOB found ${ZEPA_WEB_DEPS}/${pattern})
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "Expected one ${pattern} in ZEPA_WEB_DEPS='${ZEPA_WEB_DEPS}', found ${count}")
  endif()
  get_filename_component(dir ${found} DIRECTORY)
  set(${out} ${dir} PARENT_SCOPE)
endfunction()
zepa_find_source(ADPLUG_SRC adplug-*/src/hsc.cpp)
zepa_find_source(BINIO_SRC libbinio-*/src/binio.cpp)

# The headers where the native build finds them: <adplug/...>, <libbinio/...>.
set(deps_include ${CMAKE_BINARY_DIR}/web-deps/include)
file(GLOB adplug_headers ${ADPLUG_SRC}/*.h)
file(COPY ${adplug_headers} DESTINATION ${deps_include}/adplug)
file(GLOB binio_headers ${BINIO_SRC}/*.h)
file(COPY ${binio_headers} DESTINATION ${deps_include}/libbinio)
# libbinio's configured header: strings on, no iostream wrappers (not used,
# and they would pull the whole iostream library into the page).
set(ENABLE_STRING 1)
set(ENABLE_IOSTREAM 0)
set(ISO_STDLIB 1)
set(WITH_MATH 1)
set(TYPE_INT "long long")
set(TYPE_FLOAT "long double")
configure_file(${BINIO_SRC}/binio.h.in ${deps_include}/libbinio/binio.h @ONLY)
# The player base refers to AdPlug's song database, which lives with the
# loader of every format; the HSC player alone needs only the (empty) pointer.
# Written only when it changes (as configure_file does), so that configuring
# again recompiles nothing.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/web-deps/adplug_database.cpp
     CONTENT "#include \"adplug.h\"\nCAdPlugDatabase *CAdPlug::database = nullptr;\n" @ONLY)

add_library(zepa_adplug STATIC
  ${ADPLUG_SRC}/hsc.cpp ${ADPLUG_SRC}/player.cpp ${ADPLUG_SRC}/fprovide.cpp
  ${ADPLUG_SRC}/nemuopl.cpp ${ADPLUG_SRC}/nukedopl.c ${ADPLUG_SRC}/woodyopl.cpp ${ADPLUG_SRC}/debug.c
  ${BINIO_SRC}/binio.cpp ${BINIO_SRC}/binstr.cpp ${BINIO_SRC}/binfile.cpp
  ${CMAKE_BINARY_DIR}/web-deps/adplug_database.cpp)
target_include_directories(zepa_adplug SYSTEM PUBLIC ${deps_include} ${deps_include}/libbinio)
target_include_directories(zepa_adplug PRIVATE ${ADPLUG_SRC})
# Old code, written for C++98: keep its warnings out of ours (and its "register"
# variables legal); stricmp is the DOS name of strcasecmp.
set_target_properties(zepa_adplug PROPERTIES CXX_STANDARD 14)
target_compile_options(zepa_adplug PRIVATE -w)
target_compile_definitions(zepa_adplug PRIVATE stricmp=strcasecmp)
add_library(PkgConfig::ADPLUG ALIAS zepa_adplug)

# The native build's other libraries have nothing to do here.
add_library(PNG::PNG INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)
