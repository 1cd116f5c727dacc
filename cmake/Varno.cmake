# Helpers shared by every folder of the project.

# varno_warnings(<target>): the warnings every target of the project is
# built with. VARNO_WERROR (set by scripts/build and scripts/check under CI)
# makes each of them an error; a developer's own build keeps them warnings.
option(VARNO_WERROR "Fail the build on a compiler warning" OFF)
function(varno_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VARNO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# varno_banned_readers(<target>): the program's sources (not the tests and
# tools, which may read a number as an independent check or a benchmark's
# argument) cannot use the C library's number readers:
# platform/BannedNumberReaders.h, at the end of the precompiled headers of
# the folder libraries, else put before each source with -include.
set(VARNO_BANNED_HEADER platform/BannedNumberReaders.h)
function(varno_banned_readers target)
  target_compile_options(${target} PRIVATE -include ${VARNO_BANNED_HEADER})
endfunction()

# varno_precompile(<target> <kind>)
# Precompiled headers: the Qt and standard headers that most files of a kind
# include (core: Qt Core and the standard library; gui: also Qt Widgets;
# test and gui_test: also GoogleTest and Qt Test). VARNO_PCH=OFF leaves them out.
option(VARNO_PCH "Precompile the Qt and standard headers" ON)
set(VARNO_PCH_core <algorithm> <cmath> <cstdint> <cstring> <functional> <map> <memory> <set>
  <string> <utility> <vector> <QByteArray> <QDataStream> <QDir> <QFile> <QFileInfo> <QHash>
  <QList> <QMap> <QObject> <QString> <QStringList> <QVariant> <QVector>)
set(VARNO_PCH_gui ${VARNO_PCH_core} <QApplication> <QCheckBox> <QComboBox> <QDialog>
  <QDialogButtonBox> <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QListWidget> <QMainWindow>
  <QMdiArea> <QMdiSubWindow> <QMenu> <QMessageBox> <QPainter> <QPushButton> <QRadioButton>
  <QTableView> <QTreeWidget> <QVBoxLayout> <QWidget>)
set(VARNO_PCH_test ${VARNO_PCH_core} <gtest/gtest.h> <QTemporaryDir>)
set(VARNO_PCH_gui_test ${VARNO_PCH_gui} <gtest/gtest.h> <QTemporaryDir> <QTest> <QSignalSpy>)
set(VARNO_PCH_gui_test_net ${VARNO_PCH_gui_test})
# The fuzz targets: the core's list, compiled as lightly as the tests.
set(VARNO_PCH_fuzz ${VARNO_PCH_core})
# The libraries' headers end with the ban on the C library's number readers.
list(APPEND VARNO_PCH_core "\"${VARNO_BANNED_HEADER}\"")
list(APPEND VARNO_PCH_gui "\"${VARNO_BANNED_HEADER}\"")
#
# Every target of a kind reuses one header built by a small host
# target of that kind (the same options; the Qt modules' defines do not reach
# into these headers, except Qt Network's into Qt Test's), so a clean build
# compiles six headers instead of one per target, and the build folder keeps
# six. The hosts define the fewest macros (GCC takes a header whose macros
# the target leaves undefined only if the header never looks at them; clang
# takes any macro the target adds on top).
function(_varno_pch_host kind)
  set(host varno_pch_${kind})
  if(TARGET ${host})
    return()
  endif()
  set(src ${PROJECT_BINARY_DIR}/pch/${kind}.cpp)
  if(kind MATCHES "test")
    file(CONFIGURE OUTPUT ${src} CONTENT "int main() { return 0; }\n")
    add_executable(${host} ${src})
    target_link_libraries(${host} PRIVATE GTest::gtest GTest::gmock)
    target_compile_options(${host} PRIVATE "$<$<CONFIG:RelWithDebInfo>:${VARNO_LIGHT_OPTIONS}>")
  else()
    file(CONFIGURE OUTPUT ${src} CONTENT "// Hosts the precompiled headers of the ${kind} targets.\n")
    add_library(${host} STATIC ${src})
  endif()
  if(kind STREQUAL "fuzz")
    target_compile_options(${host} PRIVATE "$<$<CONFIG:RelWithDebInfo>:${VARNO_LIGHT_OPTIONS}>")
  endif()
  if(kind MATCHES "^gui")
    target_link_libraries(${host} PRIVATE Qt6::Widgets)
  else()
    target_link_libraries(${host} PRIVATE Qt6::Core)
  endif()
  if(kind MATCHES "^gui_test")
    target_link_libraries(${host} PRIVATE Qt6::Test)
  endif()
  if(kind STREQUAL "gui_test_net")
    target_link_libraries(${host} PRIVATE Qt6::Network)
  endif()
  set_target_properties(${host} PROPERTIES AUTOMOC OFF)
  target_include_directories(${host} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  varno_warnings(${host})
  target_precompile_headers(${host} PRIVATE ${VARNO_PCH_${kind}})
endfunction()

function(varno_precompile target kind)
  if(NOT VARNO_PCH)
    if(kind STREQUAL "core" OR kind STREQUAL "gui")
      varno_banned_readers(${target})
    endif()
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    _varno_pch_host(${kind})
    target_precompile_headers(${target} REUSE_FROM varno_pch_${kind})
  else()
    target_precompile_headers(${target} PRIVATE ${VARNO_PCH_${kind}})
  endif()
endfunction()

# varno_vectorised(<files...>): sources of the current folder whose loops
# are written to vectorise, compiled at -O3 in an optimised build. They must
# be compiled alone (APART): a batch's command would not carry the option.
# A checked build (VARNO_SANITIZE) compiles them at its own level, as it does
# every source: its precompiled header is built at that level, and clang
# takes no header built at another.
function(varno_vectorised)
  if(NOT VARNO_SANITIZE)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O3>")
  endif()
endfunction()

# varno_automoc(<target>): moc runs for a target only where a file of its
# folder declares a meta-object; any other target would compile an empty moc
# file with its precompiled header (half a minute of compiler time in all).
function(varno_automoc target)
  get_target_property(dir ${target} SOURCE_DIR)
  file(GLOB files ${dir}/*.h ${dir}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} meta REGEX "Q_(OBJECT|GADGET|NAMESPACE)")
    if(meta)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      return()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# varno_folder_library(<name> [PUBLIC <targets...>] [PRIVATE <targets...>] [APART <files...>])
# The static library of one source folder: every .cpp in it, compiled in
# batches (see the test programs below; APART names a source compiled
# alone). PUBLIC names what its headers include, PRIVATE what only its
# sources do. Includes are rooted at src/; the include check of the tests
# keeps each folder to the folders below it.
function(varno_folder_library name)
  cmake_parse_arguments(A "" "" "PUBLIC;PRIVATE;APART" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR} has no sources for ${name}")
  endif()
  set(batched "")
  if(VARNO_UNITY_LIBRARIES)
    set(batched BATCHED)
  endif()
  _varno_unity_sources(compiled ${name} ROOT ${PROJECT_SOURCE_DIR}/src ${batched} APART ${A_APART} SOURCES ${sources})
  # The headers too: moc finds the meta-objects it compiles in the target's
  # headers (a batch has no header of its own name).
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${compiled} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
  varno_warnings(${name})
  varno_automoc(${name})
  # The widget headers only where the folder links the widgets.
  if(name MATCHES "^varno_gui_" AND ("Qt6::Widgets" IN_LIST A_PUBLIC OR "Qt6::Widgets" IN_LIST A_PRIVATE
                                     OR "varno_gui_ui" IN_LIST A_PUBLIC OR "varno_gui_ui" IN_LIST A_PRIVATE))
    varno_precompile(${name} gui)
  else()
    varno_precompile(${name} core)
  endif()
  set_property(GLOBAL APPEND PROPERTY VARNO_LIBRARIES ${name})
  # A library with persistent classes is linked whole wherever it is used:
  # such a class registers itself by name when its object file is loaded,
  # and archives create it by that name even where no code names it.
  foreach(f ${sources})
    file(STRINGS ${f} persistent REGEX "IMPLEMENT_(SERIAL|DYNCREATE|DYNAMIC)\\(")
    if(persistent)
      set_property(GLOBAL APPEND PROPERTY VARNO_PERSISTENT_LIBRARIES ${name})
      break()
    endif()
  endforeach()
endfunction()

# Collects the project's libraries that the given ones depend on, directly
# or not (the given ones included).
function(_varno_closure out)
  set(todo ${ARGN})
  set(seen "")
  get_property(ours GLOBAL PROPERTY VARNO_LIBRARIES)
  while(todo)
    list(POP_FRONT todo lib)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(lib IN_LIST seen OR NOT lib IN_LIST ours)
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
    if(deps)
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# varno_link(<target> <libs...>)
# Links the project's libraries; those with persistent classes among them
# and below them are linked whole, so that every such class registers itself.
function(varno_link target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  _varno_closure(libs ${ARGN})
  get_property(persistent GLOBAL PROPERTY VARNO_PERSISTENT_LIBRARIES)
  set(files "")
  foreach(lib ${libs})
    if(lib IN_LIST persistent)
      list(APPEND files $<TARGET_FILE:${lib}>)
    endif()
  endforeach()
  if(files)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${files} "LINKER:--no-whole-archive")
  endif()
endfunction()

# varno_path_define(<target> <macro> <value>)
# Defines <macro> as the string <value> (a path of this checkout or build)
# for those sources of the target that name it, and only for those: an
# absolute path on the command line keeps the compiler cache from sharing an
# object between checkouts in different folders.
function(varno_path_define target macro value)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(f ${sources})
    if(NOT IS_ABSOLUTE ${f})
      set(f ${dir}/${f})
    endif()
    if(f MATCHES "\\.cpp$")
      file(STRINGS ${f} uses REGEX "${macro}")
      if(uses)
        set_property(SOURCE ${f} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS ${macro}="${value}")
      endif()
    endif()
  endforeach()
endfunction()

# varno_test_data_dir(<target>): VARNO_TEST_DATA_DIR, the path of tests/data.
function(varno_test_data_dir target)
  varno_path_define(${target} VARNO_TEST_DATA_DIR ${PROJECT_SOURCE_DIR}/tests/data)
endfunction()

# Test programs are compiled in batches (a unity build): each batch is one
# file in the build folder that includes VARNO_UNITY_BATCH test sources, so
# the project's headers are parsed, and the inline code they bring is
# emitted, once per batch instead of once per source; a clean build of the
# tests takes a fraction of the compiler time, since the precompiled header
# covers only the Qt, standard and GoogleTest headers. The batches include
# the sources by their path under tests/, which keeps them alike in every
# checkout (the compiler cache shares them). A source that cannot share a
# batch (a file-scope helper or a macro of the same name as another file's,
# a definition of its own on the command line) is named APART and compiled
# alone. VARNO_UNITY_TESTS=OFF compiles every source alone.
# The folder libraries of src/ are compiled in batches the same way
# (VARNO_UNITY_LIBRARIES, their sources included by their path under src/).
# The project writes its own batches rather than using CMake's UNITY_BUILD
# because the shared compiler cache needs each source included by a path
# relative to the checkout, and CMake's batches named sources by their
# absolute path before its relocatable unity builds.
# test_code_layout fails when two batched sources of one folder define one
# file-scope name; scripts/check compiles every source alone, so that a
# source that only builds inside its batch (a missing include) shows.
option(VARNO_UNITY_TESTS "Compile the test programs' sources in batches" ON)
option(VARNO_UNITY_LIBRARIES "Compile the folder libraries' sources in batches" ON)
# CI builds once, from clean: there batches of up to 64 sources take about a
# tenth less time than batches of 8, which keep a developer's rebuild short.
# (The batches of scripts/compile-alone's folder are those of the build.)
if("$ENV{CI}" STREQUAL "true")
  set(_varno_batch 64)
else()
  set(_varno_batch 8)
endif()
set(VARNO_UNITY_BATCH ${_varno_batch} CACHE STRING "Sources per batch of the test programs and the folder libraries")

# _varno_unity_sources(<out> <name> ROOT <dir> [BATCHED] [APART <files...>] SOURCES <files...>)
# The sources of target <name> as compiled: the batches (when BATCHED), and
# the sources that are not batched (APART, and the headers). The batches
# include the sources by their path under ROOT, an include folder of the
# target.
function(_varno_unity_sources out name)
  cmake_parse_arguments(A "BATCHED" "ROOT" "APART;SOURCES" ${ARGN})
  set(result "")
  set(batched "")
  foreach(f ${A_SOURCES})
    if(NOT IS_ABSOLUTE ${f})
      set(f ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endif()
    get_filename_component(base ${f} NAME)
    if(A_BATCHED AND f MATCHES "\\.cpp$" AND NOT base IN_LIST A_APART)
      list(APPEND batched ${f})
    else()
      list(APPEND result ${f})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    set(${out} ${result} ${batched} PARENT_SCOPE)
    return()
  endif()
  # Batches of even size, none above VARNO_UNITY_BATCH.
  math(EXPR batches "(${count} + ${VARNO_UNITY_BATCH} - 1) / ${VARNO_UNITY_BATCH}")
  set(i 0)
  foreach(f ${batched})
    math(EXPR b "${i} * ${batches} / ${count}")
    file(RELATIVE_PATH rel ${A_ROOT} ${f})
    string(APPEND content_${b} "#include \"${rel}\"\n")
    math(EXPR i "${i} + 1")
  endforeach()
  math(EXPR last "${batches} - 1")
  foreach(b RANGE ${last})
    set(file ${CMAKE_CURRENT_BINARY_DIR}/unity/${name}_${b}.cpp)
    set(content "// Generated: one batch of the sources of ${name}.\n${content_${b}}")
    file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
    list(APPEND result ${file})
    list(APPEND files ${file})
  endforeach()
  # GCC takes an included source for a header, and warns of each class
  # with a member of a type in the source's anonymous namespace (a test's
  # fixture, say); in a batch that is meant.
  set_source_files_properties(${files} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES
    COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# varno_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [APART <files...>]
#                [TIMEOUT <seconds>])
# A GoogleTest program whose tests CTest discovers, labelled with its layer
# (platform, core or gui; the layer check is labelled layers). With a
# TIMEOUT, a test that runs longer fails rather than holding up the suite.
function(varno_add_test name)
  cmake_parse_arguments(A "GUI" "TIMEOUT" "SOURCES;LIBS;APART" ${ARGN})
  set(batched "")
  if(VARNO_UNITY_TESTS)
    set(batched BATCHED)
  endif()
  _varno_unity_sources(sources ${name} ROOT ${PROJECT_SOURCE_DIR}/tests ${batched} APART ${A_APART} SOURCES ${A_SOURCES})
  add_executable(${name} ${sources})
  varno_automoc(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${PROJECT_BINARY_DIR}/generated)
  varno_link(${name} ${A_LIBS})
  target_link_libraries(${name} PRIVATE varno_testsupport GTest::gtest GTest::gmock)
  if(A_GUI)
    target_link_libraries(${name} PRIVATE varno_testmain_gui Qt6::Test)
    # Qt Test's header takes in its network helpers when Qt Network is
    # linked, so those test programs need a header of their own.
    if("Qt6::Network" IN_LIST A_LIBS)
      varno_precompile(${name} gui_test_net)
    else()
      varno_precompile(${name} gui_test)
    endif()
  else()
    target_link_libraries(${name} PRIVATE varno_testmain)
    varno_precompile(${name} test)
  endif()
  varno_warnings(${name})
  # Test code is compiled lighter than the program: unoptimised with line
  # tables it takes a fifth less time than -O1 (and -O1 half the time of
  # -O2 -g), while the suite runs as fast, since the code under test keeps
  # its own flags.
  target_compile_options(${name} PRIVATE "$<$<CONFIG:RelWithDebInfo>:${VARNO_LIGHT_OPTIONS}>")
  varno_test_data_dir(${name})
  add_dependencies(${name} varno_bundles)
  # (GUI test programs choose the offscreen platform themselves.)
  if(name MATCHES "^test_(platform|core|gui)")
    set(label ${CMAKE_MATCH_1})
  else()
    string(REGEX REPLACE "^test_" "" label ${name})
  endif()
  set(timeout "")
  if(A_TIMEOUT)
    set(timeout TIMEOUT ${A_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "VARNO_BUNDLE_DIR=${VARNO_BUNDLE_DIR}" LABELS ${label}
    ${timeout})
endfunction()

# varno_folder_test(<name> LIBS <targets...> [GUI] [APART <files...>] [TIMEOUT <seconds>])
# One test program of every .cpp in the folder.
function(varno_folder_test name)
  cmake_parse_arguments(A "GUI" "TIMEOUT" "LIBS;APART" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(cpps ${sources})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR} has no tests for ${name}")
  endif()
  set(extra "")
  if(A_GUI)
    list(APPEND extra GUI)
  endif()
  if(A_TIMEOUT)
    list(APPEND extra TIMEOUT ${A_TIMEOUT})
  endif()
  varno_add_test(${name} SOURCES ${sources} LIBS ${A_LIBS} APART ${A_APART} ${extra})
endfunction()
