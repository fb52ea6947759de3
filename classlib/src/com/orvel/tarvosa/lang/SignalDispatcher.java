/*
 * The Java thread that runs what signals ask for. The VM's signal thread queues every signal that
 * a sun.misc.Signal handler claims, and QUIT; this thread hands each claimed one to
 * Signal.dispatch, which starts the handler's own thread, and prints the thread dump for QUIT.
 */
package com.orvel.tarvosa.lang;

public final class SignalDispatcher extends Thread {

    private SignalDispatcher(ThreadGroup group) {
        super(group, "Signal Dispatcher");
        setDaemon(true);
        setPriority(MAX_PRIORITY);
    }

    /* Started once at start-up, in the system thread group. */
    public static void startDispatcher() {
        ThreadGroup group = Thread.currentThread().getThreadGroup();
        while (group.getParent() != null) {
            group = group.getParent();
        }
        new SignalDispatcher(group).start();
    }

    @Override
    public void run() {
        while (dispatch0(sun.misc.Signal.class)) {
        }
    }

    /* Waits for queued signals and dispatches them through signals' static dispatch(int); false
     * when the thread may no longer block. */
    private static native boolean dispatch0(Class<?> signals);
}
