# Every run of the command-line tool pays for what the loader does before main(): the
# shared cairo library alone brings in a dozen X11 and xcb libraries that an image-surface
# renderer never calls, and relocating the shared C++ runtime costs more than drawing a
# simple page. The command-line tool therefore carries cairo and pixman inside it, from
# the static archives their -dev packages install, together with the C++ runtime. The
# libraries that parse outside data (zlib, libpng, libjpeg, FreeType, OpenJPEG, expat, ...)
# stay shared, so that their security updates reach the program; libtiff is loaded when
# first needed (pdf/codecs/TIFFLibrary.cpp). Programs that also load Qt keep every library
# shared. Sanitizer and fuzz builds keep everything shared, as their runtimes expect.
option(RASTELLE_STATIC_LIBS "Link cairo, pixman and the C++ runtime into the command-line tool" ON)
if(RASTELLE_SANITIZE OR RASTELLE_FUZZ)
  set(RASTELLE_STATIC_LIBS OFF)
endif()

# The archives, in link order, and the shared libraries they use.
set(RASTELLE_STATIC_ARCHIVES cairo pixman-1)
set(RASTELLE_STATIC_ARCHIVE_DEPENDENCIES freetype2 fontconfig libpng zlib)

if(RASTELLE_STATIC_LIBS)
  set(_archives)
  foreach(_name IN LISTS RASTELLE_STATIC_ARCHIVES)
    find_library(RASTELLE_ARCHIVE_${_name} NAMES lib${_name}.a)
    if(NOT RASTELLE_ARCHIVE_${_name})
      message(STATUS "lib${_name}.a not found: the system libraries are linked shared")
      set(RASTELLE_STATIC_LIBS OFF)
      break()
    endif()
    list(APPEND _archives ${RASTELLE_ARCHIVE_${_name}})
  endforeach()
endif()

if(RASTELLE_STATIC_LIBS)
  find_package(Threads REQUIRED)
  pkg_check_modules(RASTELLE_ARCHIVE_DEPENDENCIES REQUIRED IMPORTED_TARGET GLOBAL ${RASTELLE_STATIC_ARCHIVE_DEPENDENCIES})
  add_library(rastelle_static_archives INTERFACE IMPORTED GLOBAL)
  set_property(TARGET rastelle_static_archives PROPERTY INTERFACE_LINK_LIBRARIES
    "$<LINK_GROUP:RESCAN,${_archives}>" PkgConfig::RASTELLE_ARCHIVE_DEPENDENCIES Threads::Threads m)
endif()

set(_static "$<BOOL:$<TARGET_PROPERTY:RASTELLE_STATIC_SYSTEM_LIBS>>")

# Finds a pkg-config module as the imported target PkgConfig::<prefix>. A program marked by
# rastelle_static_program() links the archives above instead, when all of the module's
# libraries are among them.
macro(rastelle_system_library prefix)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${ARGN})
  if(RASTELLE_STATIC_LIBS)
    set(_all_archived ON)
    foreach(_lib IN LISTS ${prefix}_LIBRARIES)
      if(NOT _lib IN_LIST RASTELLE_STATIC_ARCHIVES)
        set(_all_archived OFF)
      endif()
    endforeach()
    if(_all_archived)
      get_property(_shared TARGET PkgConfig::${prefix} PROPERTY INTERFACE_LINK_LIBRARIES)
      set(_either "$<${_static}:rastelle_static_archives>")
      foreach(_item IN LISTS _shared)
        list(APPEND _either "$<$<NOT:${_static}>:${_item}>")
      endforeach()
      set_property(TARGET PkgConfig::${prefix} PROPERTY INTERFACE_LINK_LIBRARIES ${_either})
    endif()
  endif()
endmacro()

# The imported targets of several modules, one rastelle_system_library() each, in <var>.
function(rastelle_system_libraries var)
  set(_targets)
  foreach(_module IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "SYSLIB_${_module}" _prefix)
    rastelle_system_library(${_prefix} ${_module})
    list(APPEND _targets PkgConfig::${_prefix})
  endforeach()
  set(${var} ${_targets} PARENT_SCOPE)
endfunction()

# Links <target> with the archives and the static C++ runtime (when RASTELLE_STATIC_LIBS).
function(rastelle_static_program target)
  if(RASTELLE_STATIC_LIBS)
    set_property(TARGET ${target} PROPERTY RASTELLE_STATIC_SYSTEM_LIBS ON)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc LINKER:--as-needed)
  endif()
endfunction()
