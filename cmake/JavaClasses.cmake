# tarvosa_add_java_classes(<target> DIRECTORY <dir> SOURCES <.java>... [RT_CLASSES <.class>...]
#                          [CLASSPATH <dir>] [DEPENDS <file>...])
# Compiles the sources with javac --release 8 (against CLASSPATH when given) into dir, adds the named class files of rt.jar
# beside them and makes <target>; <target>_STAMP (set in the caller's scope) is the file that
# images built from dir depend on.
find_program(TARVOSA_JAVAC javac REQUIRED)
find_program(TARVOSA_JAR jar REQUIRED)

# The rt.jar classes that every image of the VM's test programs needs: Object, String and Class
# with the interfaces they implement.
set(TARVOSA_RT_CORE_CLASSES
    java/lang/Object.class java/lang/Cloneable.class java/io/Serializable.class
    java/lang/Comparable.class java/lang/CharSequence.class java/lang/String.class
    java/lang/Class.class java/lang/reflect/GenericDeclaration.class
    java/lang/reflect/AnnotatedElement.class java/lang/reflect/Type.class)
# The exception classes of rt.jar that VM code throws or names in the VM record's slots, with
# their superclasses.
set(TARVOSA_RT_EXCEPTION_CLASSES
    java/lang/Exception.class java/lang/RuntimeException.class java/lang/Error.class
    java/lang/ArithmeticException.class java/lang/NullPointerException.class
    java/lang/IndexOutOfBoundsException.class java/lang/ArrayIndexOutOfBoundsException.class
    java/lang/StringIndexOutOfBoundsException.class java/lang/ArrayStoreException.class
    java/lang/NegativeArraySizeException.class java/lang/ClassCastException.class
    java/lang/IllegalMonitorStateException.class java/lang/IllegalStateException.class
    java/lang/IllegalArgumentException.class java/lang/UnsupportedOperationException.class
    java/lang/InterruptedException.class java/lang/ReflectiveOperationException.class
    java/lang/ClassNotFoundException.class java/lang/InstantiationException.class
    java/lang/reflect/InvocationTargetException.class java/lang/LinkageError.class
    java/lang/NoClassDefFoundError.class java/lang/ExceptionInInitializerError.class
    java/lang/ClassCircularityError.class java/lang/ClassFormatError.class
    java/lang/UnsupportedClassVersionError.class java/lang/UnsatisfiedLinkError.class
    java/lang/IncompatibleClassChangeError.class java/lang/AbstractMethodError.class
    java/lang/IllegalAccessError.class java/lang/NoSuchFieldError.class
    java/lang/NoSuchMethodError.class java/lang/VirtualMachineError.class
    java/lang/StackOverflowError.class java/lang/OutOfMemoryError.class
    java/lang/InternalError.class java/lang/BootstrapMethodError.class)

function(tarvosa_add_java_classes target)
  cmake_parse_arguments(JAVA "" "DIRECTORY;CLASSPATH" "SOURCES;RT_CLASSES;DEPENDS" ${ARGN})
  set(stamp "${JAVA_DIRECTORY}.stamp")
  set(classpath)
  if(JAVA_CLASSPATH)
    set(classpath -cp "${JAVA_CLASSPATH}")
  endif()
  set(extract)
  if(JAVA_RT_CLASSES)
    set(extract COMMAND "${CMAKE_COMMAND}" -E chdir "${JAVA_DIRECTORY}" "${TARVOSA_JAR}" xf
                "${TARVOSA_RT_JAR}" ${JAVA_RT_CLASSES})
  endif()
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${JAVA_DIRECTORY}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${JAVA_DIRECTORY}"
    COMMAND "${TARVOSA_JAVAC}" --release 8 -g -nowarn -encoding UTF-8 ${classpath}
            -d "${JAVA_DIRECTORY}" ${JAVA_SOURCES}
    ${extract}
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${JAVA_SOURCES} ${JAVA_DEPENDS}
    COMMENT "Compiling the Java classes of ${target}"
    VERBATIM)
  add_custom_target(${target} DEPENDS "${stamp}")
  set(${target}_STAMP "${stamp}" PARENT_SCOPE)
endfunction()
