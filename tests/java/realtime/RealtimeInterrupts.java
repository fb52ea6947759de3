import com.orvel.tarvosa.lang.CpuTime;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.locks.LockSupport;
import java.util.concurrent.locks.ReentrantLock;
import javax.realtime.AsynchronouslyInterruptedException;
import javax.realtime.PriorityParameters;
import javax.realtime.PriorityScheduler;
import javax.realtime.RealtimeThread;

// RealtimeThread.interrupt() makes the generic AsynchronouslyInterruptedException pending: an
// interruptible method throws it, a sleep, wait or park outside one is woken once and then blocks
// again, and a lock loop of the class library blocks instead of spinning. Every wait for another
// thread has a time-out.
public class RealtimeInterrupts {
    static final long WAIT_MILLIS = 20000;
    static final long NAP_MILLIS = 50;
    static final AsynchronouslyInterruptedException GENERIC =
            AsynchronouslyInterruptedException.getGeneric();

    static volatile boolean ready;
    static volatile long sink;

    // One case: what the real-time thread does, reporting its lines.
    interface Case {
        void run(StringBuilder out) throws Exception;
    }

    public static void main(String[] args) throws Exception {
        run("interruptible method", out -> {
            try {
                spin();
                out.append("spin returned");
            } catch (AsynchronouslyInterruptedException e) {
                out.append("thrown: generic ").append(e == GENERIC);
            }
            out.append(", interrupted ").append(Thread.interrupted())
                    .append(", cleared ").append(GENERIC.clear())
                    .append(", again ").append(GENERIC.clear());
        });
        run("sleep", out -> {
            try {
                ready = true;
                Thread.sleep(WAIT_MILLIS);
                out.append("slept");
            } catch (InterruptedException e) {
                out.append("woken: ").append(e.getClass().getSimpleName());
            }
            out.append(", naps after: ").append(naps(() -> Thread.sleep(NAP_MILLIS)))
                    .append(", still pending ").append(GENERIC.clear());
        });
        Object lock = new Object();
        run("wait", out -> {
            synchronized (lock) {
                try {
                    ready = true;
                    lock.wait(WAIT_MILLIS);
                    out.append("not woken");
                } catch (InterruptedException e) {
                    out.append("woken: ").append(e.getClass().getSimpleName());
                }
                out.append(", naps after: ").append(naps(() -> lock.wait(NAP_MILLIS)));
            }
            out.append(", still pending ").append(GENERIC.clear());
        });
        // Waits of interruptible methods, the Java stack slots above the wait's arguments filled
        // with 1 or 0 first: the interrupt is thrown by a wait outside the method's own
        // synchronized blocks and deferred inside them, whatever those slots hold. A sleep's wait
        // is Thread.sleep's, which is not interruptible.
        run("wait in an interruptible method", out -> {
            synchronized (lock) {
                try {
                    waitUnheld(lock);
                    out.append("not woken");
                } catch (InterruptedException e) {
                    out.append("woken: ").append(describe(e));
                }
            }
            out.append(", still pending ").append(GENERIC.clear());
        });
        run("wait in a synchronized block of an interruptible method", out -> {
            try {
                waitInBlock(lock, out);
            } catch (AsynchronouslyInterruptedException e) {
                out.append(", then thrown: ").append(describe(e));
            }
            out.append(", still pending ").append(GENERIC.clear());
        });
        run("sleep in an interruptible method", out -> {
            try {
                sleepInterruptibly();
                out.append("slept");
            } catch (InterruptedException e) {
                out.append("woken: ").append(describe(e));
            }
            out.append(", still pending ").append(GENERIC.clear());
        });
        run("park", out -> {
            ready = true;
            long start = System.nanoTime();
            LockSupport.parkNanos(TimeUnit.MILLISECONDS.toNanos(WAIT_MILLIS));
            out.append("woken ").append(elapsedMillis(start) < WAIT_MILLIS)
                    .append(", interrupted ").append(Thread.interrupted())
                    .append(" then ").append(Thread.interrupted())
                    .append(", naps after: ").append(naps(() ->
                            LockSupport.parkNanos(TimeUnit.MILLISECONDS.toNanos(NAP_MILLIS))))
                    .append(", still pending ").append(GENERIC.clear());
        });
        lockLoop();
    }

    // Spins until interrupted: a taken branch of an interruptible method is a check point.
    static void spin() throws AsynchronouslyInterruptedException {
        ready = true;
        while (true) {
            sink++;
        }
    }

    static void waitUnheld(Object lock)
            throws AsynchronouslyInterruptedException, InterruptedException {
        fill(1, 1, 1, 1, 1, 1);
        ready = true;
        lock.wait(WAIT_MILLIS, 0);
    }

    static void waitInBlock(Object lock, StringBuilder out)
            throws AsynchronouslyInterruptedException {
        synchronized (lock) {
            fill(0, 0, 0, 0, 0, 0);
            try {
                ready = true;
                lock.wait(WAIT_MILLIS, 0);
                out.append("not woken");
            } catch (InterruptedException e) {
                out.append("woken: ").append(describe(e));
            }
        }
        for (int i = 0; i < 1000; i++) {
            sink++;
        }
        out.append(", not thrown after the block");
    }

    static void sleepInterruptibly()
            throws AsynchronouslyInterruptedException, InterruptedException {
        ready = true;
        Thread.sleep(WAIT_MILLIS);
    }

    // Its arguments take the caller's next six operand slots.
    static void fill(int a, int b, int c, int d, int e, int f) {
    }

    static String describe(InterruptedException e) {
        return e == GENERIC ? "generic" : e.getClass().getSimpleName();
    }

    interface Nap {
        void run() throws Exception;
    }

    // Whether a short wait after the wake-up lasted its time.
    static boolean naps(Nap nap) throws Exception {
        long start = System.nanoTime();
        nap.run();
        return elapsedMillis(start) >= NAP_MILLIS - 5;
    }

    static long elapsedMillis(long start) {
        return TimeUnit.NANOSECONDS.toMillis(System.nanoTime() - start);
    }

    // Runs c on a real-time thread that another thread interrupts once it is ready.
    static void run(String name, Case c) throws Exception {
        StringBuilder out = new StringBuilder();
        ready = false;
        RealtimeThread t = new RealtimeThread() {
            @Override
            public void run() {
                try {
                    c.run(out);
                } catch (Exception e) {
                    out.append("failed: ").append(e);
                }
            }
        };
        RealtimeThread interrupter = interruptWhenReady(t);
        t.start();
        interrupter.join(WAIT_MILLIS);
        t.join(WAIT_MILLIS);
        System.out.println(name + ": " + (t.isAlive() ? "still running" : out));
    }

    // Started before t: t may spin above this thread's priority, so the interrupter runs above
    // t's (the VM's scheduler gives the processor to the highest priority).
    static RealtimeThread interruptWhenReady(RealtimeThread t) {
        RealtimeThread interrupter = new RealtimeThread(
                new PriorityParameters(PriorityScheduler.instance().getMaxPriority())) {
            @Override
            public void run() {
                try {
                    while (!ready) {
                        Thread.sleep(1);
                    }
                    Thread.sleep(20);
                } catch (InterruptedException e) {
                    // Not interrupted.
                }
                t.interrupt();
            }
        };
        interrupter.start();
        return interrupter;
    }

    // A thread blocked in ReentrantLock.lock() and interrupted parks again instead of spinning
    // (its CPU time stays small while the lock is held), then gets the lock with the interrupt
    // kept. The holder runs above the thread, so that a spinning thread cannot keep it out.
    static void lockLoop() throws Exception {
        String[] result = {"holder did not finish"};
        RealtimeThread holder = new RealtimeThread(
                new PriorityParameters(PriorityScheduler.instance().getMaxPriority())) {
            @Override
            public void run() {
                try {
                    result[0] = holdAndInterrupt();
                } catch (Exception e) {
                    result[0] = "failed: " + e;
                }
            }
        };
        holder.start();
        holder.join(WAIT_MILLIS);
        System.out.println("lock loop: " + result[0]);
    }

    static String holdAndInterrupt() throws Exception {
        ReentrantLock lock = new ReentrantLock();
        StringBuilder out = new StringBuilder();
        lock.lock();
        RealtimeThread t = new RealtimeThread() {
            @Override
            public void run() {
                lock.lock();
                try {
                    out.append("locked, interrupted ").append(Thread.interrupted())
                            .append(", still pending ").append(GENERIC.clear());
                } finally {
                    lock.unlock();
                }
            }
        };
        t.start();
        while (!lock.hasQueuedThread(t)) {
            Thread.sleep(1);
        }
        long before = CpuTime.getThreadCpuTimeNanos(t);
        t.interrupt();
        Thread.sleep(300);
        long spent = CpuTime.getThreadCpuTimeNanos(t) - before;
        lock.unlock();
        t.join(WAIT_MILLIS);
        return "parked again " + (spent < TimeUnit.MILLISECONDS.toNanos(100)) + ", "
                + (t.isAlive() ? "still running" : out);
    }
}
