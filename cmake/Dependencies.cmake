# The OpenJDK 8 class library that scripts/setup.sh fetched: rt.jar, the JRE's lib/ files,
# the class library's native sources and its exported headers. One variable points at the cache.
set(TARVOSA_DEPS "$ENV{TARVOSA_DEPS}" CACHE PATH "Dependency cache written by scripts/setup.sh")
if(NOT TARVOSA_DEPS)
  set(TARVOSA_DEPS "$ENV{HOME}/.cache/tarvosa-deps" CACHE PATH "" FORCE)
endif()

set(TARVOSA_JRE_LIB "${TARVOSA_DEPS}/jre")
set(TARVOSA_RT_JAR "${TARVOSA_JRE_LIB}/rt.jar")
set(TARVOSA_JDK_SRC "${TARVOSA_DEPS}/src/jdk")
set(TARVOSA_OPENJDK_INCLUDE_DIRS
    "${TARVOSA_JDK_SRC}/src/share/javavm/export"
    "${TARVOSA_JDK_SRC}/src/solaris/javavm/export")

foreach(f "${TARVOSA_RT_JAR}"
          "${TARVOSA_JDK_SRC}/src/share/javavm/export/jni.h"
          "${TARVOSA_JDK_SRC}/src/solaris/javavm/export/jni_md.h"
          "${TARVOSA_JDK_SRC}/src/share/javavm/export/jvm.h"
          "${TARVOSA_JDK_SRC}/src/share/javavm/export/jvmti.h"
          "${TARVOSA_JDK_SRC}/src/share/javavm/export/jmm.h"
          "${TARVOSA_JDK_SRC}/src/share/javavm/export/jdwpTransport.h"
          "${TARVOSA_JDK_SRC}/src/share/javavm/export/classfile_constants.h")
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "${f} is missing: run scripts/setup.sh (TARVOSA_DEPS=${TARVOSA_DEPS})")
  endif()
endforeach()
