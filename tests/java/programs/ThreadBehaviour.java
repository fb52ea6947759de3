/*
 * Threads: start and join, states, sleep, interruption, daemon flags, uncaught exceptions and
 * thread locals (the temporary direct buffers a thread's channel I/O caches are freed when it
 * ends).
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
