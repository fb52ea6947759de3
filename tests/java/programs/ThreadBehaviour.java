/*
 * Threads: start and join, states, sleep, interruption, daemon flags, uncaught exceptions and
 * thread locals (the temporary direct buffers a thread's channel I/O caches are freed when it
 * ends); setDaemon never interleaves with a start() of the same thread; a thread spinning in a
 * loop without calls gives way to another of its priority; a suspended thread keeps its state.
 */
public class ThreadBehaviour {
    static final ThreadLocal<String> LOCAL = ThreadLocal.withInitial(() -> "initial");

    public static void main(String[] args) throws Exception {
        Thread main = Thread.currentThread();
        System.out.println(main.getName() + " " + main.getPriority() + " " + main.isDaemon()
                + " " + main.getThreadGroup().getName());
        final int[] counter = new int[1];
        Thread t = new Thread(() -> {
            LOCAL.set("worker");
            counter[0] = 42;
        }, "worker");
        System.out.println(t.getState() + " " + t.isAlive());
        t.start();
        t.join();
        System.out.println(t.getState() + " " + t.isAlive() + " " + counter[0] + " "
                + LOCAL.get());
        Thread sleeper = new Thread(() -> {
            try {
                Thread.sleep(10000);
                System.out.println("not interrupted");
            } catch (InterruptedException e) {
                System.out.println("interrupted " + Thread.currentThread().isInterrupted());
            }
        });
        sleeper.setDaemon(true);
        sleeper.start();
        while (sleeper.getState() != Thread.State.TIMED_WAITING) {
            Thread.yield();
        }
        sleeper.interrupt();
        sleeper.join();
        Thread failing = new Thread(() -> {
            throw new IllegalStateException("boom");
        });
        failing.setUncaughtExceptionHandler((th, e) -> System.out.println("uncaught "
                + e.getMessage()));
        failing.start();
        failing.join();
        long start = System.nanoTime();
        Thread.sleep(20);
        System.out.println("slept " + ((System.nanoTime() - start) >= 20000000L));
        Object lock = new Object();
        synchronized (lock) {
            System.out.println("holds " + Thread.holdsLock(lock));
        }
        try {
            t.start();
        } catch (IllegalThreadStateException e) {
            System.out.println("restart refused");
        }
        directBuffersFreedAtThreadEnd();
        setDaemonWaitsForStart();
        spinnersGiveWay();
        suspendedKeepsState();
    }

    static volatile boolean spinning;

    // Thread.suspend leaves the state a thread had: a running one stays RUNNABLE, a sleeping one
    // TIMED_WAITING.
    @SuppressWarnings("deprecation")
    static void suspendedKeepsState() throws Exception {
        spinning = true;
        Thread spinner = new Thread(() -> {
            while (spinning) {
            }
        }, "spinner");
        Thread sleeper = new Thread(() -> {
            try {
                Thread.sleep(100000);
            } catch (InterruptedException e) {
            }
        }, "sleeper");
        for (Thread t : new Thread[] {spinner, sleeper}) {
            t.setDaemon(true);
            t.start();
            while (t.getState() == Thread.State.NEW) {
                Thread.yield();
            }
            if (t == sleeper) {
                while (t.getState() != Thread.State.TIMED_WAITING) {
                    Thread.yield();
                }
            }
            t.suspend();
            Thread.sleep(50);
            System.out.println(t.getName() + " suspended: " + t.getState() + ", "
                    + java.lang.management.ManagementFactory.getThreadMXBean()
                            .getThreadInfo(t.getId()).isSuspended());
            t.resume();
        }
        spinning = false;
        sleeper.interrupt();
        spinner.join();
        sleeper.join();
    }

    static volatile Object box;

    static void spinUntilSet() {
        Object seen;
        do {
            seen = box;
        } while (seen == null);
    }

    static void spinUntilCleared() {
        Object seen;
        do {
            seen = box;
        } while (seen != null);
    }

    // A thread that waits in a loop whose only back edge is ifnull or ifnonnull still gives the
    // CPU to main, of its priority, which alone can end the wait.
    static void spinnersGiveWay() throws Exception {
        for (boolean untilSet : new boolean[] {true, false}) {
            box = untilSet ? null : "full";
            Thread spinner = new Thread(untilSet ? ThreadBehaviour::spinUntilSet
                    : ThreadBehaviour::spinUntilCleared);
            spinner.start();
            Thread.sleep(20);
            box = untilSet ? "full" : null;
            spinner.join();
            System.out.println("spinner on " + (untilSet ? "ifnull" : "ifnonnull") + " gave way");
        }
    }

    // Another thread is inside target.start() (it holds the monitor start() takes) while main
    // calls setDaemon: setDaemon waits, then finds the thread alive. Interleaved, its write of
    // the flags word would have dropped the started bit start() wrote.
    static void setDaemonWaitsForStart() throws Exception {
        java.util.concurrent.CountDownLatch release = new java.util.concurrent.CountDownLatch(1);
        java.util.concurrent.CountDownLatch holding = new java.util.concurrent.CountDownLatch(1);
        Thread target = new Thread(() -> {
            try {
                release.await();
            } catch (InterruptedException e) {
                throw new IllegalStateException(e);
            }
        }, "target");
        Thread starter = new Thread(() -> {
            synchronized (target) {
                holding.countDown();
                try {
                    Thread.sleep(200);
                } catch (InterruptedException e) {
                    throw new IllegalStateException(e);
                }
                target.start();
            }
        }, "starter");
        starter.start();
        holding.await();
        String result = "set";
        try {
            target.setDaemon(true);
        } catch (IllegalThreadStateException e) {
            result = "refused, the thread is alive";
        }
        release.countDown();
        starter.join();
        target.join();
        System.out.println("setDaemon during start(): " + result + "; daemon " + target.isDaemon()
                + ", " + target.getState());
    }

    static void directBuffersFreedAtThreadEnd() throws Exception {
        java.lang.management.BufferPoolMXBean direct = null;
        for (java.lang.management.BufferPoolMXBean pool : java.lang.management.ManagementFactory
                .getPlatformMXBeans(java.lang.management.BufferPoolMXBean.class)) {
            if (pool.getName().equals("direct")) {
                direct = pool;
            }
        }
        long count = direct.getCount();
        long used = direct.getMemoryUsed();
        java.nio.file.Path file = java.nio.file.Files.createTempFile("ThreadBehaviour", ".tmp");
        Thread writer = new Thread(() -> {
            try (java.nio.channels.FileChannel channel = java.nio.channels.FileChannel.open(file,
                    java.nio.file.StandardOpenOption.WRITE)) {
                channel.write(java.nio.ByteBuffer.wrap(new byte[1000]));
            } catch (java.io.IOException e) {
                throw new java.io.UncheckedIOException(e);
            }
        });
        writer.start();
        writer.join();
        java.nio.file.Files.delete(file);
        System.out.println("direct buffers after the writer ended: "
                + (direct.getCount() - count) + " more, " + (direct.getMemoryUsed() - used)
                + " bytes more");
    }
}
