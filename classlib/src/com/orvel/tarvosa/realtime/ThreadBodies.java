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

        /* Runs thread's body and answers true when thread is of the body's kind. */
        public abstract boolean run(Thread thread);
    }

    private static volatile Body realtime;

    /* Installs the body of real-time threads: once, by the real-time classes. */
    public static synchronized void installRealtime(Body body) {
        if (realtime != null) {
            throw new IllegalStateException("real-time body installed already");
        }
        realtime = body;
    }

    /* Runs thread through the installed body when it is a real-time thread: false when it is
     * not, or when no real-time class was ever initialised (then none can exist). */
    public static boolean runRealtime(Thread thread) {
        Body body = realtime;
        return body != null && body.run(thread);
    }
}
