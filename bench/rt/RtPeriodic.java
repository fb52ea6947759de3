/*
 * Release lateness of a periodic high-priority thread beside a load of normal priority.
 *
 * The periodic thread is released every period to absolute deadlines (start + k * period): it
 * parks until the deadline and records how late it woke (System.nanoTime). Two load threads of
 * normal priority run beside it: "alloc" builds and drops trees of objects and strings over a
 * live set that keeps the heap about half full, "spin" only counts, "none" starts no load.
 *
 * Usage: RtPeriodic releases periodMicros load priority [load threads, default 2]
 *   priority 1..10 is set with Thread.setPriority; above 10 (a real-time priority) it is set
 *   through the VM's own path: the Thread's priority field, then its setPriority0 native.
 * Prints one line: "lateness_us" median p99 p99.9 max, then the missed releases (late by more
 * than a period) and the load's work done.
 */
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.util.Arrays;
import java.util.concurrent.locks.LockSupport;

public class RtPeriodic {
    static volatile boolean running = true;
    static final long[] work = new long[8];

    // Live data of the allocating load: trees, one replaced per round.
    static final int LIVE_TREES = 1500;
    static final Object[] live = new Object[LIVE_TREES];

    static final class Node {
        Node left;
        Node right;
        String label;
        int value;
    }

    static Node tree(int depth, int seed) {
        Node n = new Node();
        n.value = seed;
        if (depth > 0) {
            n.left = tree(depth - 1, seed * 2);
            n.right = tree(depth - 1, seed * 2 + 1);
        } else {
            n.label = "leaf-" + seed;
        }
        return n;
    }

    static void allocLoad(int id) {
        int round = 0;
        while (running) {
            // A tree of 127 nodes and 64 strings, kept in place of an older one.
            live[(round * 2 + id) % LIVE_TREES] = tree(6, round);
            // Short-lived garbage: text and a small tree that is dropped at once.
            StringBuilder sb = new StringBuilder();
            for (int i = 0; i < 8; i++) {
                sb.append(round).append('/').append(i);
            }
            if (tree(3, sb.length()).value < 0) {
                System.out.print("");
            }
            round++;
            work[id]++;
        }
    }

    static void spinLoad(int id) {
        long n = 0;
        while (running) {
            n++;
            if ((n & 0xffff) == 0) {
                work[id]++;
            }
        }
    }

    static void setPriority(Thread t, int priority) throws Exception {
        if (priority <= Thread.MAX_PRIORITY) {
            t.setPriority(priority);
            return;
        }
        Field field = Thread.class.getDeclaredField("priority");
        field.setAccessible(true);
        field.setInt(t, priority);
        Method native0 = Thread.class.getDeclaredMethod("setPriority0");
        native0.setAccessible(true);
        native0.invoke(t);
    }

    public static void main(String[] args) throws Exception {
        final int releases = Integer.parseInt(args[0]);
        final long period = Long.parseLong(args[1]) * 1000L;
        final String load = args[2];
        final int priority = Integer.parseInt(args[3]);
        int loadThreads = args.length > 4 ? Integer.parseInt(args[4]) : 2;
        Thread[] loads = new Thread[load.equals("none") ? 0 : loadThreads];
        for (int i = 0; i < loads.length; i++) {
            final int id = i;
            loads[i] = new Thread(() -> {
                if (load.equals("alloc")) {
                    allocLoad(id);
                } else {
                    spinLoad(id);
                }
            });
            loads[i].setDaemon(true);
            loads[i].setPriority(Thread.NORM_PRIORITY);
        }
        if (load.equals("alloc")) {
            for (int i = 0; i < LIVE_TREES; i++) {
                live[i] = tree(6, i);
            }
        }
        final long[] late = new long[releases];
        Thread periodic = new Thread(() -> {
            long start = System.nanoTime() + 200_000_000L;
            for (int k = 0; k < releases; k++) {
                long deadline = start + (k + 1) * period;
                long now;
                while ((now = System.nanoTime()) < deadline) {
                    LockSupport.parkNanos(deadline - now);
                }
                late[k] = now - deadline;
            }
        });
        setPriority(periodic, priority);
        for (Thread t : loads) {
            t.start();
        }
        periodic.start();
        periodic.join();
        running = false;
        long[] sorted = late.clone();
        Arrays.sort(sorted);
        int missed = 0;
        for (long l : late) {
            if (l > period) {
                missed++;
            }
        }
        System.out.printf("lateness_us %.1f %.1f %.1f %.1f missed %d work %d%n",
                at(sorted, 0.5), at(sorted, 0.99), at(sorted, 0.999),
                sorted[releases - 1] / 1000.0, missed, Arrays.stream(work).sum());
    }

    static double at(long[] sorted, double q) {
        int i = (int) Math.min(sorted.length - 1, Math.floor(q * sorted.length));
        return sorted[i] / 1000.0;
    }
}
