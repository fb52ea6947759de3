/*
 * The runtime of this VM. The VM binds its natives by their position in the method list (17-21,
 * 23, 24, 30): members keep their order. The class library's own native libraries are linked
 * into the executable: loading one of them runs its JNI_OnLoad through JNIOnLoad0 by number;
 * every other library is loaded through LoadLibrary.
 */
package java.lang;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.StringTokenizer;
import sun.reflect.CallerSensitive;
import sun.reflect.Reflection;

public class Runtime {

    private static final Runtime currentRuntime = new Runtime();

    // The built-in libraries, numbered as JNIOnLoad0 takes them.
    static final int LIB_UNKNOWN = 0;
    static final int GRAPHICS_LIB_FREETYPE = 1;
    static final int GRAPHICS_LIB_LCMS = 2;
    static final int GRAPHICS_LIB_JPEG = 3;
    static final int GRAPHICS_LIB_AWT = 4;
    static final int GRAPHICS_LIB_FONTMANAGER = 5;
    static final int LIB_NIO = 6;
    static final int LIB_NET = 7;
    static final int GRAPHICS_LIB_SPLASHSCREEN = 8;
    static final int GRAPHICS_LIB_IMAGE = 9;
    static final int LIB_RMI = 10;
    static final int LIB_MANAGEMENT = 11;
    static final int LIB_JAAS = 12;
    static final int LIB_PKCS11 = 13;
    static final int LIB_DTSHMEM = 14;

    // Library names in the order of their numbers, from GRAPHICS_LIB_FREETYPE on.
    private static final String[] BUILTIN_LIBRARIES = {"freetype", "lcms", "jpeg", "awt",
            "fontmanager", "nio", "net", "splashscreen", "image", "rmi", "management",
            "jaas_unix", "j2pkcs11", "dt_shmem"};

    /* Members 0-16. */
    private Runtime() {
    }

    public static Runtime getRuntime() {
        return currentRuntime;
    }

    public void exit(int status) {
        SecurityManager security = System.getSecurityManager();
        if (security != null) {
            security.checkExit(status);
        }
        Shutdown.exit(status);
    }

    public void addShutdownHook(Thread hook) {
        checkShutdownHooks();
        ApplicationShutdownHooks.add(hook);
    }

    public boolean removeShutdownHook(Thread hook) {
        checkShutdownHooks();
        return ApplicationShutdownHooks.remove(hook);
    }

    public void halt(int status) {
        SecurityManager sm = System.getSecurityManager();
        if (sm != null) {
            sm.checkExit(status);
        }
        Shutdown.halt(status);
    }

    /* Finalizers do not run on exit in this class library. */
    @Deprecated
    public static void runFinalizersOnExit(boolean value) {
        throw new UnsupportedOperationException();
    }

    public Process exec(String command) throws IOException {
        return exec(command, null, null);
    }

    public Process exec(String command, String[] envp) throws IOException {
        return exec(command, envp, null);
    }

    public Process exec(String command, String[] envp, File dir) throws IOException {
        if (command.length() == 0) {
            throw new IllegalArgumentException("Empty command");
        }
        StringTokenizer st = new StringTokenizer(command);
        String[] cmdarray = new String[st.countTokens()];
        for (int i = 0; st.hasMoreTokens(); i++) {
            cmdarray[i] = st.nextToken();
        }
        return exec(cmdarray, envp, dir);
    }

    public Process exec(String cmdarray[]) throws IOException {
        return exec(cmdarray, null, null);
    }

    public Process exec(String[] cmdarray, String[] envp) throws IOException {
        return exec(cmdarray, envp, null);
    }

    public Process exec(String[] cmdarray, String[] envp, File dir) throws IOException {
        return new ProcessBuilder(cmdarray).environment(envp).directory(dir).start();
    }

    /* The VM's scheduler runs all Java threads on one CPU. */
    public int availableProcessors() {
        return 1;
    }

    @Deprecated
    public InputStream getLocalizedInputStream(InputStream in) {
        return in;
    }

    @Deprecated
    public OutputStream getLocalizedOutputStream(OutputStream out) {
        return out;
    }

    private static void checkShutdownHooks() {
        SecurityManager sm = System.getSecurityManager();
        if (sm != null) {
            sm.checkPermission(new RuntimePermission("shutdownHooks"));
        }
    }

    /* Members 17-21. */
    public native long freeMemory();

    public native long totalMemory();

    public native long maxMemory();

    public native void gc();

    private static native void runFinalization0();

    /* Member 22. */
    public void runFinalization() {
        runFinalization0();
    }

    /* Members 23 and 24: this VM keeps no traces; they throw UnsupportedOperationException. */
    public native void traceInstructions(boolean on);

    public native void traceMethodCalls(boolean on);

    /* Members 25-29. */
    @CallerSensitive
    public void load(String filename) {
        load0(Reflection.getCallerClass(), filename);
    }

    synchronized void load0(Class<?> fromClass, String filename) {
        SecurityManager security = System.getSecurityManager();
        if (security != null) {
            security.checkLink(filename);
        }
        if (!(new File(filename).isAbsolute())) {
            throw new UnsatisfiedLinkError(
                    "Expecting an absolute path of the library: " + filename);
        }
        LoadLibrary.load(fromClass, filename, true);
    }

    @CallerSensitive
    public void loadLibrary(String libname) {
        loadLibrary0(Reflection.getCallerClass(), libname);
    }

    synchronized void loadLibrary0(Class<?> fromClass, String libname) {
        SecurityManager security = System.getSecurityManager();
        if (security != null) {
            security.checkLink(libname);
        }
        if (libname.indexOf(File.separatorChar) != -1) {
            throw new UnsatisfiedLinkError(
                    "Directory separator should not appear in library name: " + libname);
        }
        int builtin = mapJNILib2Int(libname);
        if (builtin != LIB_UNKNOWN && JNIOnLoad0(builtin)) {
            return;
        }
        LoadLibrary.load(fromClass, libname, false);
    }

    /* The number of a built-in library, LIB_UNKNOWN for any other name. */
    static int mapJNILib2Int(String libname) {
        for (int i = 0; i < BUILTIN_LIBRARIES.length; i++) {
            if (BUILTIN_LIBRARIES[i].equals(libname)) {
                return GRAPHICS_LIB_FREETYPE + i;
            }
        }
        return LIB_UNKNOWN;
    }

    /* Member 30: runs the built-in library's JNI_OnLoad; false when it is not built in. */
    private static native boolean JNIOnLoad0(int library);
}
