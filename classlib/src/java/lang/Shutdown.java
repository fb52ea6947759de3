/*
 * The shutdown sequence: the system hooks in slot order, then the halt. The VM binds halt0 and
 * runAllFinalizers by their position in the method list (5, 6): members keep their order.
 */
package java.lang;

class Shutdown {

    // Slots of the system hooks: the console's restore, the application hooks, delete-on-exit.
    private static final int MAX_SYSTEM_HOOKS = 10;
    private static final Runnable[] hooks = new Runnable[MAX_SYSTEM_HOOKS];

    // The slot whose hook runs now; -1 before the hooks started.
    private static int currentRunningHook = -1;
    private static boolean shuttingDown;

    private static final Object lock = new Object();
    private static final Object haltLock = new Object();

    /* Members 0-4. */
    private Shutdown() {
    }

    /* Installs hook in slot; while the hooks run, only a later slot and only when asked. */
    static void add(int slot, boolean registerShutdownInProgress, Runnable hook) {
        synchronized (lock) {
            if (hooks[slot] != null) {
                throw new InternalError("Shutdown hook at slot " + slot + " already registered");
            }
            if (shuttingDown && (!registerShutdownInProgress || slot <= currentRunningHook)) {
                throw new IllegalStateException("Shutdown in progress");
            }
            hooks[slot] = hook;
        }
    }

    private static void runHooks() {
        for (int i = 0; i < MAX_SYSTEM_HOOKS; i++) {
            Runnable hook;
            synchronized (lock) {
                currentRunningHook = i;
                hook = hooks[i];
            }
            if (hook == null) {
                continue;
            }
            try {
                hook.run();
            } catch (Throwable t) {
                if (t instanceof ThreadDeath) {
                    throw (ThreadDeath) t;
                }
            }
        }
    }

    private static void runShutdown() {
        synchronized (lock) {
            if (shuttingDown) {
                return;
            }
            shuttingDown = true;
        }
        runHooks();
    }

    static void halt(int status) {
        synchronized (haltLock) {
            halt0(status);
        }
    }

    /* Members 5 and 6: the VM's natives. The first exit status set wins; runAllFinalizers
     * runs Finalizer.runAllFinalizers for the VM's callers. */
    static native void halt0(int status);

    private static native void runAllFinalizers();

    /* Members 7 and 8. */
    static void exit(int status) {
        synchronized (Shutdown.class) {
            runShutdown();
            halt(status);
        }
    }

    /* The end of the last non-daemon thread: the hooks run, the halt is the VM's. */
    static void shutdown() {
        synchronized (Shutdown.class) {
            runShutdown();
        }
    }
}
