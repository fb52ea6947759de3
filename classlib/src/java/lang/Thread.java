/*
 * Threads of this VM. The VM reads the first fields by word index (pendingException 3,
 * internalThread 4, detailErrorMsg 6, name 7, priority 10, flags 11, joined_threads 12,
 * scopeStack 14, scopeStackTop 15, allocHandler 16, throwOnStop 17), so their order must stay;
 * target, group and contextClassLoader fill words 8, 9 and 13. The VM binds the natives by their
 * position in the method list (0-9, 13, 14, 77, 84-87): members keep their order.
 */
package java.lang;

import java.security.AccessControlContext;
import java.security.AccessController;
import java.security.PrivilegedAction;
import java.util.HashMap;
import java.util.Map;
import jdk.internal.misc.TerminatingThreadLocal;
import sun.misc.Unsafe;
import sun.nio.ch.Interruptible;
import sun.reflect.CallerSensitive;
import sun.reflect.Reflection;
import sun.security.util.SecurityConstants;

public class Thread implements Runnable {

    private volatile Object pendingException;
    private long internalThread;
    private Object detailErrorMsg;
    private volatile String name;
    private Runnable target;
    private ThreadGroup group;
    private int priority;
    private volatile int flags;
    private final Object joined_threads = new Object();
    private ClassLoader contextClassLoader;
    private Object[] scopeStack;
    private int scopeStackTop;
    private Object allocHandler;
    private volatile Throwable throwOnStop;

    private AccessControlContext inheritedAccessControlContext;
    ThreadLocal.ThreadLocalMap threadLocals;
    ThreadLocal.ThreadLocalMap inheritableThreadLocals;
    private long stackSize;
    private long tid;
    volatile Object parkBlocker;
    private volatile Interruptible blocker;
    private final Object blockerLock = new Object();
    private volatile UncaughtExceptionHandler uncaughtExceptionHandler;
    @sun.misc.Contended("tlr")
    long threadLocalRandomSeed;
    @sun.misc.Contended("tlr")
    int threadLocalRandomProbe;
    @sun.misc.Contended("tlr")
    int threadLocalRandomSecondarySeed;

    // Bits of flags; the VM sets FLAG_DIED and reads the others.
    private static final int FLAG_DAEMON = 0x1;
    private static final int FLAG_STARTED = 0x4;
    private static final int FLAG_DIED = 0x8;
    private static final int FLAG_SUSPENDED = 0x20;
    private static final int FLAG_EXITING = 0x40;

    // Results of start0, in the VM's order; a negative result -n: no memory for a Java stack of
    // n bytes.
    static final int START_OK = 0;
    static final int START_TOO_MANY_THREADS = 1;
    static final int START_VM_THREAD_COUNT_LIMIT_REACHED = 2;
    static final int START_OUT_OF_MEMORY = 3;

    // The CPU a new thread starts on: with one CPU, the only one.
    private static final int START_CPU = 0;

    public final static int MIN_PRIORITY = 1;
    public final static int NORM_PRIORITY = 5;
    public final static int MAX_PRIORITY = 10;

    private static int threadInitNumber;
    private static long threadSeqNumber;
    private static volatile UncaughtExceptionHandler defaultUncaughtExceptionHandler;
    private static final StackTraceElement[] EMPTY_STACK_TRACE = new StackTraceElement[0];

    /* Members 0-9: natives the VM binds by position. */
    private static native int getNumberOfThreads();
    private static native int getMaxNumberOfThreads();
    private static native Thread nativeGetThreadAt(int index);
    private native int start0(boolean systemThread, int cpu);
    private native boolean interrupted0(boolean clear);
    private native void setPriority0();
    private static native int getMaxPriority();
    private static native boolean nativeHoldsLock(Object obj);
    private native int countStackFrames0();
    private static native Throwable nativeFillInStackTraceFor(Thread thread, Throwable t);

    /* Member 10: the VM's own thread objects, made for a running thread record (the main
     * thread with true). They run before the class library is initialised. */
    private Thread(boolean main) {
        Thread parent = main ? null : currentThread();
        ThreadGroup g = parent != null ? parent.getThreadGroup() : null;
        if (g == null) {
            g = mainGroup();
        }
        this.group = g;
        this.name = main ? "main" : "Thread-" + nextThreadNum();
        this.priority = NORM_PRIORITY;
        this.tid = nextThreadID();
        this.flags = FLAG_STARTED;
        g.addUnstarted();
        g.add(this);
    }

    /* Member 11: the first method of a started thread. A real-time thread runs in its
     * initial memory area. */
    private void go() {
        try {
            try {
                /* Not instanceof RealtimeThread: that would load the real-time classes. */
                if (!com.orvel.tarvosa.realtime.ThreadBodies.runRealtime(this)) {
                    run();
                }
            } catch (Throwable t) {
                dispatchUncaughtException(t);
            }
        } catch (ThreadDeath late) {
            /* A stop that landed in the uncaught-exception handler: the thread ends anyway. */
        } finally {
            /* From here on no stop lands: exit() runs whole, and nothing is left to dispatch. */
            synchronized (this) {
                throwOnStop = null;
                flags |= FLAG_EXITING;
            }
            exit();
        }
    }

    /* Member 12: run by the last non-daemon thread's end: the class library's shutdown. */
    private void exitVM() {
        Shutdown.shutdown();
        Shutdown.halt(0);
    }

    /* Members 13 and 14. */
    public static native Thread currentThread();
    public static native void yield();

    /* Members 15-76. */
    private static synchronized int nextThreadNum() {
        return threadInitNumber++;
    }

    private static synchronized long nextThreadID() {
        return ++threadSeqNumber;
    }

    private static ThreadGroup systemGroup;

    /* The system group and its main group, made once; ThreadGroup's own constructor for the
     * system group is private, so its fields are set directly. */
    private static synchronized ThreadGroup mainGroup() {
        if (systemGroup == null) {
            Unsafe unsafe = Unsafe.getUnsafe();
            try {
                ThreadGroup system = (ThreadGroup) unsafe.allocateInstance(ThreadGroup.class);
                unsafe.putObject(system, fieldOffset(unsafe, "name"), "system");
                unsafe.putInt(system, fieldOffset(unsafe, "maxPriority"), MAX_PRIORITY);
                systemGroup = system;
            } catch (ReflectiveOperationException e) {
                throw new InternalError(e);
            }
            mainGroup = new ThreadGroup(systemGroup, "main");
        }
        return mainGroup;
    }

    private static ThreadGroup mainGroup;

    /* Not through getDeclaredField: its cache's soft references need the current thread's
     * group, which the main thread gets from here. */
    private static long fieldOffset(Unsafe unsafe, String field) throws NoSuchFieldException {
        return Class.fieldOffset(ThreadGroup.class, field);
    }

    void blockedOn(Interruptible b) {
        synchronized (blockerLock) {
            blocker = b;
        }
    }

    public static void sleep(long millis) throws InterruptedException {
        sleep(millis, 0);
    }

    /* Waits on a monitor of its own through Object.wait(JI), the frame pair by which the VM's
     * thread dumps tell a sleeping thread. */
    public static void sleep(long millis, int nanos) throws InterruptedException {
        checkTimeout(millis, nanos);
        if (millis == 0 && nanos == 0) {
            if (interrupted()) {
                throw new InterruptedException();
            }
            yield();
            return;
        }
        Object sleeping = new Object();
        long deadline = deadlineOf(millis, nanos);
        synchronized (sleeping) {
            for (;;) {
                sleeping.wait(millis, nanos);
                long left = deadline - System.nanoTime();
                if (left <= 0) {
                    return;
                }
                millis = left / 1000000;
                nanos = (int) (left % 1000000);
            }
        }
    }

    private void init(ThreadGroup g, Runnable target, String name, long stackSize) {
        init(g, target, name, stackSize, null, true);
    }

    private void init(ThreadGroup g, Runnable target, String name, long stackSize,
            AccessControlContext acc, boolean inheritThreadLocals) {
        if (name == null) {
            throw new NullPointerException("name cannot be null");
        }
        this.name = name;
        Thread parent = currentThread();
        SecurityManager security = System.getSecurityManager();
        if (g == null) {
            if (security != null) {
                g = security.getThreadGroup();
            }
            if (g == null) {
                g = parent.getThreadGroup();
            }
        }
        g.checkAccess();
        if (security != null && isCCLOverridden(getClass())) {
            security.checkPermission(new RuntimePermission("enableContextClassLoaderOverride"));
        }
        g.addUnstarted();
        this.group = g;
        if (parent.isDaemon()) {
            flags |= FLAG_DAEMON;
        }
        this.priority = parent.getPriority();
        this.contextClassLoader = parent.contextClassLoader;
        this.inheritedAccessControlContext =
                acc != null ? acc : AccessController.getContext();
        this.target = target;
        // A thread made by a real-time thread starts at most at MAX_PRIORITY.
        setPriority(Math.min(priority, MAX_PRIORITY));
        if (inheritThreadLocals && parent.inheritableThreadLocals != null) {
            this.inheritableThreadLocals =
                    ThreadLocal.createInheritedMap(parent.inheritableThreadLocals);
        }
        this.stackSize = stackSize;
        this.tid = nextThreadID();
    }

    /* Whether a subclass overrides the context class loader's accessors. The look at its
     * declared methods is Thread's own: the code that makes the thread needs no permission
     * for it. */
    private static boolean isCCLOverridden(Class<?> cl) {
        if (cl == Thread.class) {
            return false;
        }
        return AccessController.doPrivileged(new PrivilegedAction<Boolean>() {
            public Boolean run() {
                for (Class<?> c = cl; c != Thread.class; c = c.getSuperclass()) {
                    try {
                        c.getDeclaredMethod("getContextClassLoader", new Class<?>[0]);
                        return true;
                    } catch (NoSuchMethodException e) {
                    }
                    try {
                        c.getDeclaredMethod("setContextClassLoader",
                                new Class<?>[] {ClassLoader.class});
                        return true;
                    } catch (NoSuchMethodException e) {
                    }
                }
                return false;
            }
        });
    }

    @Override
    protected Object clone() throws CloneNotSupportedException {
        throw new CloneNotSupportedException();
    }

    public Thread() {
        init(null, null, "Thread-" + nextThreadNum(), 0);
    }

    public Thread(Runnable target) {
        init(null, target, "Thread-" + nextThreadNum(), 0);
    }

    Thread(Runnable target, AccessControlContext acc) {
        init(null, target, "Thread-" + nextThreadNum(), 0, acc, false);
    }

    public Thread(ThreadGroup group, Runnable target) {
        init(group, target, "Thread-" + nextThreadNum(), 0);
    }

    public Thread(String name) {
        init(null, null, name, 0);
    }

    public Thread(ThreadGroup group, String name) {
        init(group, null, name, 0);
    }

    public Thread(Runnable target, String name) {
        init(null, target, name, 0);
    }

    public Thread(ThreadGroup group, Runnable target, String name) {
        init(group, target, name, 0);
    }

    public Thread(ThreadGroup group, Runnable target, String name, long stackSize) {
        init(group, target, name, stackSize);
    }

    public synchronized void start() {
        if (isStarted()) {
            throw new IllegalThreadStateException();
        }
        group.add(this);
        flags |= FLAG_STARTED;
        if (throwOnStop != null) {
            /* Stopped before it started: it ends without running. */
            flags |= FLAG_DIED;
            exit();
            return;
        }
        int result = start0(isServiceThread(), START_CPU);
        if (result != START_OK) {
            startFailed(result);
        }
    }

    @Override
    public void run() {
        if (target != null) {
            target.run();
        }
    }

    /* Cleans up after run(), before the thread's record goes back to the pool. */
    private void exit() {
        // Frees what such thread locals hold outside the heap (the channels' temporary direct
        // buffers).
        if (threadLocals != null && TerminatingThreadLocal.REGISTRY.isPresent()) {
            TerminatingThreadLocal.threadTerminated();
        }
        if (group != null) {
            group.threadTerminated(this);
            group = null;
        }
        target = null;
        threadLocals = null;
        inheritableThreadLocals = null;
        inheritedAccessControlContext = null;
        blocker = null;
        uncaughtExceptionHandler = null;
    }

    /* The current thread throws at once; another thread finds the throwable in throwOnStop at
     * its next check point (a taken branch, a return, a wait or a park), woken by the interrupt. */
    @Deprecated
    public final void stop() {
        SecurityManager security = System.getSecurityManager();
        if (security != null) {
            checkAccess();
            if (this != currentThread()) {
                security.checkPermission(SecurityConstants.STOP_THREAD_PERMISSION);
            }
        }
        ThreadDeath death = new ThreadDeath();
        if (this == currentThread()) {
            Unsafe.getUnsafe().throwException(death);
        }
        synchronized (this) {
            if ((flags & FLAG_EXITING) != 0) {
                return;
            }
            resume0();
            throwOnStop = death;
            interrupt0();
        }
    }

    @Deprecated
    public final synchronized void stop(Throwable obj) {
        throw new UnsupportedOperationException();
    }

    public void interrupt() {
        if (this != currentThread()) {
            checkAccess();
        }
        if (!interruptBlocker()) {
            interrupt0();
        }
    }

    public static boolean interrupted() {
        return currentThread().interrupted0(true);
    }

    public boolean isInterrupted() {
        return interrupted0(false);
    }

    @Deprecated
    public void destroy() {
        throw new NoSuchMethodError();
    }

    public final boolean isAlive() {
        return (flags & (FLAG_STARTED | FLAG_DIED)) == FLAG_STARTED;
    }

    @Deprecated
    public final void suspend() {
        checkAccess();
        suspend0();
    }

    @Deprecated
    public final void resume() {
        checkAccess();
        resume0();
    }

    public final void setPriority(int newPriority) {
        checkAccess();
        if (newPriority > MAX_PRIORITY || newPriority < MIN_PRIORITY) {
            throw new IllegalArgumentException();
        }
        ThreadGroup g = getThreadGroup();
        if (g != null) {
            if (newPriority > g.getMaxPriority()) {
                newPriority = g.getMaxPriority();
            }
            priority = newPriority;
            setPriority0();
        }
    }

    public final int getPriority() {
        return priority;
    }

    public final synchronized void setName(String name) {
        checkAccess();
        if (name == null) {
            throw new NullPointerException("name cannot be null");
        }
        this.name = name;
        if (isAlive()) {
            setNativeName();
        }
    }

    public final String getName() {
        return name;
    }

    public final ThreadGroup getThreadGroup() {
        return isAlive() || !isStarted() ? group : null;
    }

    public static int activeCount() {
        return currentThread().getThreadGroup().activeCount();
    }

    public static int enumerate(Thread tarray[]) {
        return currentThread().getThreadGroup().enumerate(tarray);
    }

    @Deprecated
    public int countStackFrames() {
        return countStackFrames0();
    }

    public final void join(long millis) throws InterruptedException {
        join(millis, 0);
    }

    /* The VM sets FLAG_DIED and notifies joined_threads when the thread ends. */
    public final void join(long millis, int nanos) throws InterruptedException {
        checkTimeout(millis, nanos);
        synchronized (joined_threads) {
            if (millis == 0 && nanos == 0) {
                while (isAlive()) {
                    joined_threads.wait(0, 0);
                }
                return;
            }
            long deadline = deadlineOf(millis, nanos);
            while (isAlive() && deadline - System.nanoTime() > 0) {
                waitUntil(joined_threads, deadline);
            }
        }
    }

    public final void join() throws InterruptedException {
        join(0, 0);
    }

    public static void dumpStack() {
        new Exception("Stack trace").printStackTrace();
    }

    /* Synchronized as start() is: both read-modify-write flags, and a start() between this
     * read and write would lose FLAG_STARTED. */
    public final synchronized void setDaemon(boolean on) {
        checkAccess();
        if (isAlive()) {
            throw new IllegalThreadStateException();
        }
        flags = on ? flags | FLAG_DAEMON : flags & ~FLAG_DAEMON;
    }

    public final boolean isDaemon() {
        return (flags & FLAG_DAEMON) != 0;
    }

    public final void checkAccess() {
        SecurityManager security = System.getSecurityManager();
        if (security != null) {
            security.checkAccess(this);
        }
    }

    @Override
    public String toString() {
        ThreadGroup g = getThreadGroup();
        return "Thread[" + getName() + "," + getPriority() + "," + (g != null ? g.getName() : "")
                + "]";
    }

    @CallerSensitive
    public ClassLoader getContextClassLoader() {
        if (contextClassLoader == null) {
            return null;
        }
        SecurityManager sm = System.getSecurityManager();
        if (sm != null) {
            ClassLoader.checkClassLoaderPermission(contextClassLoader,
                    Reflection.getCallerClass());
        }
        return contextClassLoader;
    }

    public void setContextClassLoader(ClassLoader cl) {
        SecurityManager sm = System.getSecurityManager();
        if (sm != null) {
            sm.checkPermission(new RuntimePermission("setContextClassLoader"));
        }
        contextClassLoader = cl;
    }

    public static boolean holdsLock(Object obj) {
        if (obj == null) {
            throw new NullPointerException();
        }
        return nativeHoldsLock(obj);
    }

    public StackTraceElement[] getStackTrace() {
        if (this == currentThread()) {
            StackTraceElement[] trace = new Exception().getStackTrace();
            return trace.length == 0 ? trace : java.util.Arrays.copyOfRange(trace, 1, trace.length);
        }
        SecurityManager security = System.getSecurityManager();
        if (security != null) {
            security.checkPermission(SecurityConstants.GET_STACK_TRACE_PERMISSION);
        }
        Throwable t = nativeFillInStackTraceFor(this, new Throwable());
        return t == null ? EMPTY_STACK_TRACE : t.getStackTrace();
    }

    public static Map<Thread, StackTraceElement[]> getAllStackTraces() {
        SecurityManager security = System.getSecurityManager();
        if (security != null) {
            security.checkPermission(SecurityConstants.GET_STACK_TRACE_PERMISSION);
            security.checkPermission(SecurityConstants.MODIFY_THREADGROUP_PERMISSION);
        }
        Map<Thread, StackTraceElement[]> m = new HashMap<>();
        for (Thread t : getThreads()) {
            if (t.isAlive()) {
                m.put(t, t.getStackTrace());
            }
        }
        return m;
    }

    /* Every thread the VM's table holds now. */
    static Thread[] getThreads() {
        int n = getNumberOfThreads();
        Thread[] threads = new Thread[n];
        int found = 0;
        for (int i = 0; i < n; i++) {
            Thread t = nativeGetThreadAt(i);
            if (t != null) {
                threads[found++] = t;
            }
        }
        return java.util.Arrays.copyOf(threads, found);
    }

    public long getId() {
        return tid;
    }

    public enum State {
        NEW,
        RUNNABLE,
        BLOCKED,
        WAITING,
        TIMED_WAITING,
        TERMINATED;
    }

    public State getState() {
        if (!isStarted()) {
            return State.NEW;
        }
        if ((flags & FLAG_DIED) != 0) {
            return State.TERMINATED;
        }
        return State.values()[getState0()];
    }

    @FunctionalInterface
    public interface UncaughtExceptionHandler {
        void uncaughtException(Thread t, Throwable e);
    }

    public static void setDefaultUncaughtExceptionHandler(UncaughtExceptionHandler eh) {
        SecurityManager sm = System.getSecurityManager();
        if (sm != null) {
            sm.checkPermission(new RuntimePermission("setDefaultUncaughtExceptionHandler"));
        }
        defaultUncaughtExceptionHandler = eh;
    }

    public static UncaughtExceptionHandler getDefaultUncaughtExceptionHandler() {
        return defaultUncaughtExceptionHandler;
    }

    public UncaughtExceptionHandler getUncaughtExceptionHandler() {
        UncaughtExceptionHandler h = uncaughtExceptionHandler;
        return h != null ? h : group;
    }

    public void setUncaughtExceptionHandler(UncaughtExceptionHandler eh) {
        checkAccess();
        uncaughtExceptionHandler = eh;
    }

    /* Called by go and by the VM for a throwable that ended a thread's run. */
    private void dispatchUncaughtException(Throwable e) {
        UncaughtExceptionHandler h = getUncaughtExceptionHandler();
        if (h != null) {
            h.uncaughtException(this, e);
        } else {
            System.err.print("Exception in thread \"" + getName() + "\" ");
            e.printStackTrace(System.err);
        }
    }

    /* Removes the keys of queue's cleared references from map. */
    static void processQueue(java.lang.ref.ReferenceQueue<Class<?>> queue,
            java.util.concurrent.ConcurrentMap<? extends java.lang.ref.WeakReference<Class<?>>, ?> map) {
        java.lang.ref.Reference<? extends Class<?>> ref;
        while ((ref = queue.poll()) != null) {
            map.remove(ref);
        }
    }

    /* Member 77, then helpers at 78-83. */
    private native int getState0();

    private static void checkTimeout(long millis, int nanos) {
        if (millis < 0) {
            throw new IllegalArgumentException("timeout value is negative");
        }
        if (nanos < 0 || nanos > 999999) {
            throw new IllegalArgumentException("nanosecond timeout value out of range");
        }
    }

    private static long deadlineOf(long millis, int nanos) {
        return System.nanoTime() + millis * 1000000 + nanos;
    }

    /* One wait on monitor, at most until deadline; none once it has passed. */
    private static void waitUntil(Object monitor, long deadline) throws InterruptedException {
        long left = deadline - System.nanoTime();
        if (left > 0) {
            monitor.wait(left / 1000000, (int) (left % 1000000));
        }
    }

    private boolean isStarted() {
        return (flags & FLAG_STARTED) != 0;
    }

    private void startFailed(int result) {
        flags &= ~FLAG_STARTED;
        group.threadStartFailed(this);
        if (result == START_OUT_OF_MEMORY) {
            throw new OutOfMemoryError("unable to create new native thread");
        }
        if (result < 0) {
            throw new OutOfMemoryError("unable to create new native thread: no memory for a "
                    + "Java stack of " + -result + " bytes");
        }
        throw new OutOfMemoryError("unable to create new native thread: thread limit reached");
    }

    /* Interrupts the I/O operation the thread is blocked in; false when there is none. */
    private boolean interruptBlocker() {
        synchronized (blockerLock) {
            Interruptible b = blocker;
            if (b == null) {
                return false;
            }
            interrupt0();
            b.interrupt(this);
            return true;
        }
    }

    /* Members 84-87. */
    private native void suspend0();
    private native void resume0();
    private native void interrupt0();
    private native void setNativeName();

    /* The VM's own threads run on a small Java stack; any other thread gets the size it asks
     * for, even one that a thread of the system group starts (a finalizer's thread, a signal
     * handler's, the process reaper). */
    private boolean isServiceThread() {
        if (group != systemGroup) {
            return false;
        }
        String name = getClass().getName();
        return name.equals("java.lang.ref.Reference$ReferenceHandler")
                || name.equals("java.lang.ref.Finalizer$FinalizerThread")
                || name.equals("com.orvel.tarvosa.lang.SignalDispatcher");
    }
}
