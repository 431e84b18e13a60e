# Every process of the command-line tool pays for what the loader does before main(): the
# shared cairo library alone brings in a dozen X11 and xcb libraries that an image-surface
# renderer never calls, and relocating a score of shared libraries costs more than drawing
# a simple page. Release programs therefore carry the drawing, font and image libraries
# inside them, taken from the static archives the -dev packages install, together with the
# C++ runtime. Only permissively licensed libraries are linked in; libtiff (which pulls in
# GPL codecs) and nettle (LGPL) stay shared. Sanitizer and fuzz builds keep everything
# shared, as their runtimes expect.
option(RASTELLE_STATIC_LIBS "Link cairo, the font and image libraries and the C++ runtime into the programs" ON)
if(RASTELLE_SANITIZE OR RASTELLE_FUZZ)
  set(RASTELLE_STATIC_LIBS OFF)
endif()

# The archives, in link order; each may use only those after it.
set(RASTELLE_STATIC_ARCHIVES
  cairo pixman-1 gif openjp2 fontconfig expat freetype brotlidec brotlicommon png16 jpeg z)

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
  add_link_options(-static-libstdc++ -static-libgcc LINKER:--as-needed)
  add_library(rastelle_static_archives INTERFACE IMPORTED GLOBAL)
  set_property(TARGET rastelle_static_archives PROPERTY INTERFACE_LINK_LIBRARIES
    "$<LINK_GROUP:RESCAN,${_archives}>" Threads::Threads m)
endif()

# Finds a pkg-config module as the imported target PkgConfig::<prefix>; in a static build a
# module whose libraries are all among the archives above links them instead.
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
      set_property(TARGET PkgConfig::${prefix} PROPERTY INTERFACE_LINK_LIBRARIES rastelle_static_archives)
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
