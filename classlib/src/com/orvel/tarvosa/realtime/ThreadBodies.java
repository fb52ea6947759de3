/*
 * How java.lang.Thread runs the body of a thread of a kind it does not know: the real-time
 * classes install a body that enters the thread's initial memory area (and, for a no-heap
 * thread, turns heap access off) around run().
 */
package com.orvel.tarvosa.realtime;

public final class ThreadBodies {

    private ThreadBodies() {
    }

    public abstract static class Body {
        protected Body() {
        }

        public abstract void run(Thread thread);
    }

    private static Body realtime;

    /* Installs the body of real-time threads: once, by the real-time classes. */
    public static synchronized void installRealtime(Body body) {
        if (realtime != null) {
            throw new IllegalStateException("real-time body installed already");
        }
        realtime = body;
    }

    /* Runs thread, a real-time thread, through the installed body. */
    public static void runRealtime(Thread thread) {
        realtime.run(thread);
    }
}
