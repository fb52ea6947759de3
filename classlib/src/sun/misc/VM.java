/*
 * The class library's view of the VM: start-up state, the properties it keeps back from
 * System, direct-memory limits and the count of pending finalizers, which the collector keeps
 * (getFinalRefCount, getPeakFinalRefCount and addFinalRefCount are the VM's natives).
 */
package sun.misc;

import java.util.Properties;

public class VM {

    // The memory-state levels of getState; this VM always reports green.
    public static final int STATE_GREEN = 1;
    public static final int STATE_YELLOW = 2;
    public static final int STATE_RED = 3;

    private static volatile boolean booted;
    private static final Object bootLock = new Object();

    // Without sun.nio.MaxDirectMemorySize, direct buffers may take this much.
    private static final long DEFAULT_DIRECT_MEMORY = 64 * 1024 * 1024;
    private static long directMemory = DEFAULT_DIRECT_MEMORY;
    private static boolean pageAlignDirectMemory;
    // Class.forName may take "[Ljava.lang.String;" names when sun.lang.ClassLoader.allowArraySyntax
    // says so; off by default.
    private static boolean allowArraySyntax;
    private static final Properties savedProps = new Properties();

    // Properties that configure the class library itself and leave System's set at start-up.
    private static final String[] INTERNAL_PROPERTIES = {"java.lang.Integer.IntegerCache.high",
            "sun.zip.disableMemoryMapping", "sun.java.launcher.diag",
            "sun.cds.enableSharedLookupCache"};

    // JVMTI thread state bits of toThreadState's argument.
    private static final int THREAD_ALIVE = 0x0001;
    private static final int THREAD_TERMINATED = 0x0002;
    private static final int THREAD_RUNNABLE = 0x0004;
    private static final int THREAD_WAITING_INDEFINITELY = 0x0010;
    private static final int THREAD_WAITING_WITH_TIMEOUT = 0x0020;
    private static final int THREAD_BLOCKED_ON_MONITOR_ENTER = 0x0400;

    /* Thread suspension by memory state is not offered. */
    @Deprecated
    public static boolean threadsSuspended() {
        return false;
    }

    @Deprecated
    public static boolean allowThreadSuspension(ThreadGroup g, boolean b) {
        return g.allowThreadSuspension(b);
    }

    @Deprecated
    public static boolean suspendThreads() {
        return true;
    }

    @Deprecated
    public static void unsuspendThreads() {
    }

    @Deprecated
    public static void unsuspendSomeThreads() {
    }

    @Deprecated
    public static final int getState() {
        return STATE_GREEN;
    }

    @Deprecated
    public static void registerVMNotification(VMNotification n) {
    }

    @Deprecated
    public static void asChange(int as_old, int as_new) {
    }

    @Deprecated
    public static void asChange_otherthread(int as_old, int as_new) {
    }

    /* The class library has started: System's initialisation is complete. */
    public static void booted() {
        synchronized (bootLock) {
            booted = true;
            bootLock.notifyAll();
        }
    }

    public static boolean isBooted() {
        return booted;
    }

    public static void awaitBooted() throws InterruptedException {
        synchronized (bootLock) {
            while (!booted) {
                bootLock.wait();
            }
        }
    }

    public static long maxDirectMemory() {
        return directMemory;
    }

    public static boolean isDirectMemoryPageAligned() {
        return pageAlignDirectMemory;
    }

    public static boolean allowArraySyntax() {
        return allowArraySyntax;
    }

    /* The boot loader alone defines the system domain. */
    public static boolean isSystemDomainLoader(ClassLoader loader) {
        return loader == null;
    }

    /* A property as it was when System's initialisation began, before any change. */
    public static String getSavedProperty(String key) {
        if (savedProps.isEmpty()) {
            throw new IllegalStateException("Should be non-empty if initialized");
        }
        return savedProps.getProperty(key);
    }

    /* Keeps a copy of props and takes out the properties that configure the class library. */
    public static void saveAndRemoveProperties(Properties props) {
        if (booted) {
            throw new IllegalStateException("System initialization has completed");
        }
        savedProps.putAll(props);
        String max = (String) props.remove("sun.nio.MaxDirectMemorySize");
        if (max != null) {
            long limit = Long.parseLong(max);
            if (limit == -1) {
                directMemory = Runtime.getRuntime().maxMemory();
            } else if (limit > -1) {
                directMemory = limit;
            }
        }
        pageAlignDirectMemory = "true".equals(props.remove("sun.nio.PageAlignDirectMemory"));
        allowArraySyntax = Boolean.parseBoolean(
                props.getProperty("sun.lang.ClassLoader.allowArraySyntax"));
        for (String key : INTERNAL_PROPERTIES) {
            props.remove(key);
        }
    }

    public static void initializeOSEnvironment() {
        if (!booted) {
            OSEnvironment.initialize();
        }
    }

    public static native int getFinalRefCount();

    public static native int getPeakFinalRefCount();

    public static native void addFinalRefCount(int n);

    public static Thread.State toThreadState(int threadStatus) {
        if ((threadStatus & THREAD_RUNNABLE) != 0) {
            return Thread.State.RUNNABLE;
        }
        if ((threadStatus & THREAD_BLOCKED_ON_MONITOR_ENTER) != 0) {
            return Thread.State.BLOCKED;
        }
        if ((threadStatus & THREAD_WAITING_INDEFINITELY) != 0) {
            return Thread.State.WAITING;
        }
        if ((threadStatus & THREAD_WAITING_WITH_TIMEOUT) != 0) {
            return Thread.State.TIMED_WAITING;
        }
        if ((threadStatus & THREAD_TERMINATED) != 0) {
            return Thread.State.TERMINATED;
        }
        return (threadStatus & THREAD_ALIVE) == 0 ? Thread.State.NEW : Thread.State.RUNNABLE;
    }

    public static native ClassLoader latestUserDefinedLoader0();

    /* The loader of the nearest frame that a user-defined loader defined, else the extension
     * loader. */
    public static ClassLoader latestUserDefinedLoader() {
        ClassLoader loader = latestUserDefinedLoader0();
        if (loader != null) {
            return loader;
        }
        try {
            return Launcher.ExtClassLoader.getExtClassLoader();
        } catch (java.io.IOException e) {
            return null;
        }
    }

    static {
        initialize();
    }

    private static native void initialize();
}
