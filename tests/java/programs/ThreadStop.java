import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.util.concurrent.locks.LockSupport;

/*
 * Thread.stop: a running thread gets its ThreadDeath wherever it stands (a loop without calls,
 * a loop of calls, yielding, sleeping, parked), once; a loop that opens its try block or its
 * synchronized block has the handlers of that block take it; the current thread gets it at once;
 * a thread stopped before it starts never runs; stop(Throwable) is unsupported. A stop that
 * reaches a thread while it ends (in its uncaught-exception handler, or while its group forgets
 * it) leaves the ending whole: the group stops counting it and nothing is dispatched again.
 */
public class ThreadStop {
    static volatile boolean running;
    static int sink;
    static final Object MONITOR = new Object();

    static class CaughtInFrame extends RuntimeException {
    }

    interface Body {
        void run() throws Exception;
    }

    static int step(int n) {
        return n * 31 + 7;
    }

    static final String[] NAMES = {"spin", "calls", "yield", "sleep", "wait", "park",
            "interrupted", "try", "synchronized"};
    static final Body[] BODIES = {
        () -> {
            int n = 0;
            running = true;
            for (;;) {
                n++;
                sink = n;
            }
        },
        () -> {
            int n = 0;
            running = true;
            for (;;) {
                n = step(n);
            }
        },
        () -> {
            running = true;
            for (;;) {
                Thread.yield();
            }
        },
        () -> {
            running = true;
            for (;;) {
                Thread.sleep(60000);
            }
        },
        () -> {
            Object lock = new Object();
            synchronized (lock) {
                running = true;
                for (;;) {
                    lock.wait();
                }
            }
        },
        () -> {
            running = true;
            for (;;) {
                LockSupport.park();
            }
        },
        () -> {
            running = true;
            while (!Thread.interrupted()) {
                sink++;
            }
            throw new IllegalStateException("interrupt seen, stop not thrown");
        },
        () -> {
            running = true;
            try {
                for (;;) {
                    sink++;
                }
            } catch (ThreadDeath e) {
                throw new CaughtInFrame();
            }
        },
        () -> {
            running = true;
            synchronized (MONITOR) {
                for (;;) {
                }
            }
        },
    };

    // What the stopped thread saw: its first throwable, then whether anything was thrown again.
    static String stopped(Body body) throws Exception {
        final String[] seen = {"nothing"};
        Thread t = new Thread(() -> {
            try {
                body.run();
            } catch (Throwable e) {
                seen[0] = e.getClass().getSimpleName();
            }
            if (Thread.holdsLock(MONITOR)) {
                seen[0] += " holding the monitor";
            }
            try {
                Thread.interrupted();
                LockSupport.parkNanos(1000000);
                for (int i = 0; i < 1000; i++) {
                    sink += step(i);
                }
                Thread.sleep(1);
                seen[0] += ", then nothing";
            } catch (Throwable e) {
                seen[0] += ", then " + e.getClass().getSimpleName();
            }
        });
        t.setDaemon(true);
        running = false;
        t.start();
        while (!running) {
            Thread.sleep(1);
        }
        Thread.sleep(5);
        t.stop();
        t.join(5000);
        return t.isAlive() ? "still running" : seen[0];
    }

    // A thread of a group of its own stopped while it ends: where the stop reaches it, then what
    // was printed on the error stream and how many threads its group still counts.
    static String stoppedWhileEnding(boolean inHandler) throws Exception {
        ThreadGroup group = new ThreadGroup("ending");
        final int[] handled = {0};
        running = false;
        Thread t = new Thread(group, () -> {
            if (inHandler) {
                throw new IllegalStateException("ended");
            }
        });
        t.setDaemon(true);
        t.setUncaughtExceptionHandler((thread, e) -> {
            handled[0]++;
            running = true;
            for (;;) {
                sink++;
            }
        });
        ByteArrayOutputStream printed = new ByteArrayOutputStream();
        PrintStream err = System.err;
        System.setErr(new PrintStream(printed, true));
        try {
            if (inHandler) {
                t.start();
                while (!running) {
                    Thread.sleep(1);
                }
                t.stop();
            } else {
                // Its group's monitor held: the thread waits for it as it ends, then is stopped.
                synchronized (group) {
                    t.start();
                    for (int i = 0; i < 5000 && t.getState() != Thread.State.BLOCKED; i++) {
                        Thread.sleep(1);
                    }
                    t.stop();
                }
            }
            t.join(5000);
        } finally {
            System.setErr(err);
        }
        return (t.isAlive() ? "still running" : "ended") + ", handled " + handled[0]
                + ", printed \"" + printed.toString().trim() + "\", group counts "
                + group.activeCount();
    }

    public static void main(String[] args) throws Exception {
        for (int i = 0; i < NAMES.length; i++) {
            System.out.println(NAMES[i] + ": " + stopped(BODIES[i]));
        }
        try {
            Thread.currentThread().stop();
            System.out.println("self: not thrown");
        } catch (ThreadDeath e) {
            System.out.println("self: ThreadDeath");
        }
        Thread unborn = new Thread(() -> System.out.println("unborn: ran"));
        unborn.stop();
        unborn.start();
        unborn.join();
        System.out.println("unborn: " + unborn.getState());
        System.out.println("ending in its handler: " + stoppedWhileEnding(true));
        System.out.println("ending in its group: " + stoppedWhileEnding(false));
        Thread idle = new Thread(() -> { });
        for (Thread target : new Thread[] {Thread.currentThread(), idle}) {
            try {
                target.stop(new IllegalStateException("posted"));
                System.out.println("stop(Throwable): returned");
            } catch (Throwable e) {
                System.out.println("stop(Throwable): " + e.getClass().getName());
            }
        }
    }
}
