/*
 * Native libraries that Java code loads, per class loader. The VM searches, for a native of a
 * class, the libraries getNativeLibrary gives for the method (those of the class's loader, in
 * load order) and reads each one's handle.
 */
package java.lang;

import java.io.File;
import java.lang.reflect.Method;
import java.security.AccessController;
import java.security.PrivilegedAction;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.IdentityHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;

final class LoadLibrary {

    private LoadLibrary() {
    }

    /* One loaded library: the handle the VM stored, and the class whose loader loaded it. */
    static final class NativeLibrary {
        long handle;
        private final Class<?> fromClass;
        final String name;

        NativeLibrary(Class<?> fromClass, String name) {
            this.fromClass = fromClass;
            this.name = name;
        }

        /* The VM loads the library for this class's loader. */
        Class<?> getFromClass() {
            return fromClass;
        }
    }

    // Libraries by loader (the null key is the boot loader), and every loaded file's path: a
    // library belongs to one loader only.
    private static final Map<ClassLoader, List<NativeLibrary>> libraries = new IdentityHashMap<>();
    private static final Set<String> loadedPaths = new HashSet<>();

    /* The libraries of the loader of method's class, in load order. */
    static NativeLibrary[] getNativeLibrary(Method method) {
        ClassLoader loader = method.getDeclaringClass().getClassLoader0();
        synchronized (libraries) {
            List<NativeLibrary> list = libraries.get(loader);
            return list == null ? new NativeLibrary[0] : list.toArray(new NativeLibrary[0]);
        }
    }

    /* Loads name (a path when absolute, else a library name to search) for fromClass's loader. */
    static void load(Class<?> fromClass, String name, boolean absolute) {
        ClassLoader loader = fromClass == null ? null : fromClass.getClassLoader0();
        File file = absolute ? new File(name) : find(loader, name);
        if (file == null) {
            throw new UnsatisfiedLinkError("no " + name + " in java.library.path");
        }
        String path = canonical(file);
        synchronized (libraries) {
            List<NativeLibrary> list = libraries.get(loader);
            if (list != null) {
                for (NativeLibrary lib : list) {
                    if (lib.name.equals(path)) {
                        return;
                    }
                }
            }
            if (loadedPaths.contains(path)) {
                throw new UnsatisfiedLinkError("Native Library " + path
                        + " already loaded in another classloader");
            }
            NativeLibrary lib = new NativeLibrary(fromClass, path);
            ClassLoader.load(lib, path);
            if (list == null) {
                list = new ArrayList<>();
                libraries.put(loader, list);
            }
            list.add(lib);
            loadedPaths.add(path);
        }
    }

    /* The loader's own findLibrary, else the library paths of the system properties. */
    private static File find(ClassLoader loader, String name) {
        if (loader != null) {
            String found = loader.findLibrary(name);
            if (found != null) {
                File file = new File(found);
                if (!file.isAbsolute()) {
                    throw new UnsatisfiedLinkError("ClassLoader.findLibrary failed to return an"
                            + " absolute path: " + found);
                }
                return file;
            }
        }
        String mapped = System.mapLibraryName(name);
        for (String property : new String[] {"sun.boot.library.path", "java.library.path"}) {
            String paths = System.getProperty(property, "");
            for (String dir : paths.split(File.pathSeparator)) {
                File file = new File(dir.isEmpty() ? "." : dir, mapped);
                if (exists(file)) {
                    return file;
                }
            }
        }
        return null;
    }

    private static boolean exists(final File file) {
        return AccessController.doPrivileged(new PrivilegedAction<Boolean>() {
            public Boolean run() {
                return file.exists();
            }
        });
    }

    private static String canonical(File file) {
        try {
            return file.getCanonicalPath();
        } catch (java.io.IOException e) {
            throw new UnsatisfiedLinkError("Can't get canonical path of " + file);
        }
    }
}
