/*
 * The system class of this VM. The VM binds its natives by their position in the method list
 * (7-15, 24, 47): members keep their order. Start-up calls init, then initOptional, then (once the
 * system class loader exists) enableModuleLoading, and startJavaAgent once per agent.
 */
package java.lang;

import java.io.BufferedInputStream;
import java.io.Console;
import java.io.FileDescriptor;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.PrintStream;
import java.io.UnsupportedEncodingException;
import java.lang.annotation.Annotation;
import java.lang.reflect.Executable;
import java.lang.reflect.Method;
import java.nio.channels.Channel;
import java.nio.channels.spi.SelectorProvider;
import java.security.AccessControlContext;
import java.security.AccessController;
import java.security.PrivilegedAction;
import java.util.Map;
import java.util.Properties;
import sun.nio.ch.Interruptible;
import sun.reflect.CallerSensitive;
import sun.reflect.ConstantPool;
import sun.reflect.Reflection;
import sun.reflect.annotation.AnnotationType;

public final class System {

    public final static InputStream in = null;
    public final static PrintStream out = null;
    public final static PrintStream err = null;

    private static volatile SecurityManager security;
    private static Properties props;
    private static String lineSeparator;
    // Native libraries of the application load once the system class loader exists.
    private static volatile boolean moduleLoadingEnabled;

    // Which stream setStatic stores.
    private static final int STATIC_IN = 0;
    private static final int STATIC_OUT = 1;
    private static final int STATIC_ERR = 2;

    /* Members 0-6. */
    private System() {
    }

    public static void setIn(InputStream in) {
        checkIO();
        setStatic(STATIC_IN, in);
    }

    public static void setOut(PrintStream out) {
        checkIO();
        setStatic(STATIC_OUT, out);
    }

    public static void setErr(PrintStream err) {
        checkIO();
        setStatic(STATIC_ERR, err);
    }

    private static volatile Console cons;

    public static Console console() {
        if (cons == null) {
            synchronized (System.class) {
                cons = sun.misc.SharedSecrets.getJavaIOAccess().console();
            }
        }
        return cons;
    }

    public static Channel inheritedChannel() throws IOException {
        return SelectorProvider.provider().inheritedChannel();
    }

    private static void checkIO() {
        checkPermission(new RuntimePermission("setIO"));
    }

    /* Members 7-15: the VM's natives. */
    private static native void setStatic(int which, Object stream);
    private static native Object[][] nativeGetFixedSystemProperties();
    private static native Object[][] nativeGetSystemProperties();
    private static native Object[][] nativeGetUserDefinedProperties();
    public static native int identityHashCode(Object x);
    private static native long nativeCurrentTimeMillis();
    private static native void set_oom(Throwable oom);
    private static native void setSoftRefMinFree(int percent);
    private static native boolean useDebugInterface();

    /* Members 16-23. */
    public static synchronized void setSecurityManager(final SecurityManager s) {
        checkPermission(new RuntimePermission("setSecurityManager"));
        if (s != null && s.getClass().getClassLoader() != null) {
            AccessController.doPrivileged(new PrivilegedAction<Object>() {
                public Object run() {
                    s.getClass().getProtectionDomain().implies(
                            sun.security.util.SecurityConstants.ALL_PERMISSION);
                    return null;
                }
            });
        }
        security = s;
    }

    /* The installed security manager's check of p; nothing without one. */
    private static void checkPermission(java.security.Permission p) {
        SecurityManager sm = security;
        if (sm != null) {
            sm.checkPermission(p);
        }
    }

    public static SecurityManager getSecurityManager() {
        return security;
    }

    public static long currentTimeMillis() {
        return nativeCurrentTimeMillis();
    }

    public static long nanoTime() {
        return nativeNanoTime();
    }

    /* The class library's start: properties, standard streams, shared secrets. The VM's
     * properties name the Java version and runtime, so sun.misc.Version does not set them. */
    private static void init() {
        props = initProperties(new Properties());
        sun.misc.VM.saveAndRemoveProperties(props);
        lineSeparator = props.getProperty("line.separator");
        setStatic(STATIC_IN, new BufferedInputStream(new FileInputStream(FileDescriptor.in)));
        setStatic(STATIC_OUT, newPrintStream(new FileOutputStream(FileDescriptor.out),
                props.getProperty("sun.stdout.encoding")));
        setStatic(STATIC_ERR, newPrintStream(new FileOutputStream(FileDescriptor.err),
                props.getProperty("sun.stderr.encoding")));
        setJavaLangAccess();
        set_oom(new OutOfMemoryError());
    }

    /* What start-up may do without: signal handlers and the OS environment. */
    private static void initOptional() {
        Terminator.setup();
        com.orvel.tarvosa.lang.SignalDispatcher.startDispatcher();
        sun.misc.VM.initializeOSEnvironment();
        sun.misc.VM.booted();
        com.orvel.tarvosa.lang.SchedulerRecording.startFromProperties();
    }

    private static void enableModuleLoading() {
        moduleLoadingEnabled = true;
    }

    /* Member 24. */
    public static native void arraycopy(Object src, int srcPos, Object dest, int destPos,
            int length);

    /* Members 25-46. */

    /* Runs the premain(String) of a Java-language agent loaded by the system class loader. */
    /* A -javaagent jar: its manifest's Premain-Class, loaded by the system class loader with the
     * jar added to its path, runs premain(String, Instrumentation) or else premain(String). This
     * VM transforms no classes: the Instrumentation answers false to every capability and refuses
     * what needs one. */
    private static void startJavaAgent(String jarPath, String options) throws Exception {
        String className;
        try (java.util.jar.JarFile jar = new java.util.jar.JarFile(jarPath)) {
            java.util.jar.Manifest manifest = jar.getManifest();
            className = manifest == null ? null
                    : manifest.getMainAttributes().getValue("Premain-Class");
        }
        if (className == null) {
            throw new IllegalArgumentException(
                    "Failed to find Premain-Class manifest attribute in " + jarPath);
        }
        ClassLoader loader = ClassLoader.getSystemClassLoader();
        appendToClassPath(loader, jarPath);
        Class<?> agent = Class.forName(className.trim(), true, loader);
        Class<?> instrumentation = java.lang.instrument.Instrumentation.class;
        Method premain;
        Object[] arguments;
        try {
            premain = agent.getDeclaredMethod("premain", String.class, instrumentation);
            arguments = new Object[] {options, java.lang.reflect.Proxy.newProxyInstance(null,
                    new Class<?>[] {instrumentation}, System::noInstrumentation)};
        } catch (NoSuchMethodException e) {
            premain = agent.getDeclaredMethod("premain", String.class);
            arguments = new Object[] {options};
        }
        premain.setAccessible(true);
        premain.invoke(null, arguments);
    }

    /* The VM's fixed, platform and user-defined properties, each later set winning. */
    private static Properties initProperties(Properties p) {
        addProperties(p, nativeGetFixedSystemProperties());
        addProperties(p, nativeGetSystemProperties());
        addProperties(p, nativeGetUserDefinedProperties());
        return p;
    }

    private static void addProperties(Properties p, Object[][] pairs) {
        Object[] keys = pairs[0];
        Object[] values = pairs[1];
        for (int i = 0; keys != null && i < keys.length && keys[i] != null; i++) {
            p.setProperty((String) keys[i], (String) values[i]);
        }
    }

    public static Properties getProperties() {
        SecurityManager sm = getSecurityManager();
        if (sm != null) {
            sm.checkPropertiesAccess();
        }
        return props;
    }

    public static String lineSeparator() {
        return lineSeparator;
    }

    public static void setProperties(Properties props) {
        SecurityManager sm = getSecurityManager();
        if (sm != null) {
            sm.checkPropertiesAccess();
        }
        System.props = props != null ? props : initProperties(new Properties());
    }

    public static String getProperty(String key) {
        checkKey(key);
        SecurityManager sm = getSecurityManager();
        if (sm != null) {
            sm.checkPropertyAccess(key);
        }
        return props.getProperty(key);
    }

    public static String getProperty(String key, String def) {
        String value = getProperty(key);
        return value != null ? value : def;
    }

    public static String setProperty(String key, String value) {
        checkKey(key);
        checkPermission(new java.util.PropertyPermission(key, "write"));
        return (String) props.setProperty(key, value);
    }

    public static String clearProperty(String key) {
        checkKey(key);
        checkPermission(new java.util.PropertyPermission(key, "write"));
        return (String) props.remove(key);
    }

    private static void checkKey(String key) {
        if (key == null) {
            throw new NullPointerException("key can't be null");
        }
        if (key.equals("")) {
            throw new IllegalArgumentException("key can't be empty");
        }
    }

    public static String getenv(String name) {
        checkPermission(new RuntimePermission("getenv." + name));
        return ProcessEnvironment.getenv(name);
    }

    public static Map<String, String> getenv() {
        checkPermission(new RuntimePermission("getenv.*"));
        return ProcessEnvironment.getenv();
    }

    public static void exit(int status) {
        Runtime.getRuntime().exit(status);
    }

    public static void gc() {
        Runtime.getRuntime().gc();
    }

    public static void runFinalization() {
        Runtime.getRuntime().runFinalization();
    }

    @Deprecated
    public static void runFinalizersOnExit(boolean value) {
        Runtime.runFinalizersOnExit(value);
    }

    @CallerSensitive
    public static void load(String filename) {
        checkModuleLoading(filename);
        Runtime.getRuntime().load0(Reflection.getCallerClass(), filename);
    }

    @CallerSensitive
    public static void loadLibrary(String libname) {
        // A built-in library is part of the executable: the security manager that the launcher
        // sets up before the system class loader exists needs "nio".
        if (Runtime.mapJNILib2Int(libname) == Runtime.LIB_UNKNOWN) {
            checkModuleLoading(libname);
        }
        Runtime.getRuntime().loadLibrary0(Reflection.getCallerClass(), libname);
    }

    public static native String mapLibraryName(String libname);

    private static PrintStream newPrintStream(FileOutputStream fos, String enc) {
        if (enc != null) {
            try {
                return new PrintStream(new java.io.BufferedOutputStream(fos, 128), true, enc);
            } catch (UnsupportedEncodingException e) {
                // The platform's encoding below.
            }
        }
        return new PrintStream(new java.io.BufferedOutputStream(fos, 128), true);
    }

    private static void checkModuleLoading(String name) {
        if (!moduleLoadingEnabled) {
            throw new UnsatisfiedLinkError(name + ": native libraries load once the system class"
                    + " loader exists");
        }
    }

    /* Member 47. */
    private static native long nativeNanoTime();

    private static void setJavaLangAccess() {
        sun.misc.SharedSecrets.setJavaLangAccess(new Access());
    }

    /* The class library's access to java.lang's package-private members. */
    private static final class Access implements sun.misc.JavaLangAccess {
        public ConstantPool getConstantPool(Class<?> klass) {
            return klass.getConstantPool();
        }

        public boolean casAnnotationType(Class<?> klass, AnnotationType oldType,
                AnnotationType newType) {
            return klass.casAnnotationType(oldType, newType);
        }

        public AnnotationType getAnnotationType(Class<?> klass) {
            return klass.getAnnotationType();
        }

        public Map<Class<? extends Annotation>, Annotation> getDeclaredAnnotationMap(
                Class<?> klass) {
            return klass.getDeclaredAnnotationMap();
        }

        public byte[] getRawClassAnnotations(Class<?> klass) {
            return klass.getRawAnnotations();
        }

        public byte[] getRawClassTypeAnnotations(Class<?> klass) {
            return klass.getRawTypeAnnotations();
        }

        public byte[] getRawExecutableTypeAnnotations(Executable executable) {
            return Class.getExecutableTypeAnnotationBytes(executable);
        }

        public <E extends Enum<E>> E[] getEnumConstantsShared(Class<E> klass) {
            return klass.getEnumConstantsShared();
        }

        public void blockedOn(Thread t, Interruptible b) {
            t.blockedOn(b);
        }

        public void registerShutdownHook(int slot, boolean registerShutdownInProgress,
                Runnable hook) {
            Shutdown.add(slot, registerShutdownInProgress, hook);
        }

        public int getStackTraceDepth(Throwable t) {
            return t.getStackTraceDepth();
        }

        public StackTraceElement getStackTraceElement(Throwable t, int i) {
            return t.getStackTraceElement(i);
        }

        public String newStringUnsafe(char[] chars) {
            return new String(chars, true);
        }

        public Thread newThreadWithAcc(Runnable target, AccessControlContext acc) {
            return new Thread(target, acc);
        }

        public void invokeFinalize(Object o) throws Throwable {
            o.finalize();
        }
    }

    /* The helpers of startJavaAgent, after the natives, whose member positions are fixed. */
    private static void appendToClassPath(ClassLoader loader, String jarPath) throws Exception {
        for (Class<?> c = loader.getClass(); c != null; c = c.getSuperclass()) {
            Method append;
            try {
                append = c.getDeclaredMethod("appendToClassPathForInstrumentation", String.class);
            } catch (NoSuchMethodException e) {
                continue;
            }
            append.setAccessible(true);
            synchronized (loader) {
                append.invoke(loader, jarPath);
            }
            return;
        }
        if (loader instanceof java.net.URLClassLoader) {
            Method add = java.net.URLClassLoader.class.getDeclaredMethod("addURL",
                    java.net.URL.class);
            add.setAccessible(true);
            add.invoke(loader, new java.io.File(jarPath).toURI().toURL());
        }
    }

    private static Object noInstrumentation(Object proxy, Method method, Object[] arguments) {
        switch (method.getName()) {
            case "hashCode":
                return identityHashCode(proxy);
            case "equals":
                return proxy == arguments[0];
            case "toString":
                return "Instrumentation (no class transformation)";
            case "getAllLoadedClasses":
            case "getInitiatedClasses":
                return new Class<?>[0];
            default:
                if (method.getReturnType() == boolean.class) {
                    return false;
                }
                throw new UnsupportedOperationException(
                        "Instrumentation." + method.getName() + " is not supported by this VM");
        }
    }
}
