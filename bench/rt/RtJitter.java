/*
 * Release jitter of a periodic thread beside two threads that churn the heap.
 *
 * Mode "rtsj": a RealtimeThread at the highest priority with PeriodicParameters, released by
 * waitForNextPeriod. Mode "plain": a Thread at MAX_PRIORITY that parks to absolute deadlines
 * (runs on any Java VM). Release k is due at start + k * period; lateness is the time from then
 * until the thread runs (System.nanoTime). Two normal-priority threads build and drop trees and
 * strings, keeping the heap between 50 and 80 percent full.
 *
 * Usage: RtJitter rtsj|plain releases periodMicros
 * Prints: mode, releases, lateness in microseconds (median p99 p99.99 max), missed releases
 * (waitForNextPeriod's false answers, or a lateness of a whole period), and the heap occupancy
 * range the churn kept.
 */
import java.util.Arrays;
import java.util.Random;
import java.util.concurrent.locks.LockSupport;

public class RtJitter {
    static final class Tree {
        Tree left;
        Tree right;
        String label;
    }

    static volatile boolean stop;
    static volatile boolean measuring;
    static volatile int lowPercent = 100;
    static volatile int highPercent;

    static Tree build(int depth, int seed) {
        Tree t = new Tree();
        t.label = "n" + seed + "/" + depth;
        if (depth > 0) {
            t.left = build(depth - 1, seed * 2);
            t.right = build(depth - 1, seed * 2 + 1);
        }
        return t;
    }

    // Keeps replacing random trees of a table that grows while the heap is below half full and
    // shrinks above 80 percent.
    static void churn(int seed) {
        Runtime rt = Runtime.getRuntime();
        Random random = new Random(seed);
        Tree[] table = new Tree[1 << 14];
        int used = 0;
        int round = 0;
        while (!stop) {
            long max = rt.maxMemory();
            int percent = (int) ((rt.totalMemory() - rt.freeMemory()) * 100 / max);
            if (round++ % 64 == 0 && measuring) {
                lowPercent = Math.min(lowPercent, percent);
                highPercent = Math.max(highPercent, percent);
            }
            if (percent < 50 && used < table.length) {
                table[used++] = build(6, random.nextInt());
            } else if (percent > 80 && used > 0) {
                table[--used] = null;
            } else if (used > 0) {
                table[random.nextInt(used)] = build(6, random.nextInt());
            } else {
                table[used++] = build(6, random.nextInt());
            }
        }
    }

    static long[] lateness;
    static int missed;

    static void periodicPlain(int releases, long period) {
        long start = System.nanoTime() + 10 * period;
        for (int k = 0; k < releases; k++) {
            long due = start + k * period;
            for (long left = due - System.nanoTime(); left > 0; left = due - System.nanoTime()) {
                LockSupport.parkNanos(left);
            }
            long late = System.nanoTime() - due;
            lateness[k] = late;
            if (late >= period) {
                missed++;
            }
        }
    }

    public static void main(String[] args) throws Exception {
        String mode = args[0];
        final int releases = Integer.parseInt(args[1]);
        final long period = Long.parseLong(args[2]) * 1000;
        lateness = new long[releases];
        Thread[] churners = new Thread[2];
        for (int i = 0; i < churners.length; i++) {
            final int seed = i;
            churners[i] = new Thread(() -> churn(seed));
            churners[i].setDaemon(true);
            churners[i].start();
        }
        Thread.sleep(2000);
        measuring = true;
        Thread periodic = mode.equals("rtsj") ? RtsjPeriodic.make(releases, period)
                : new Thread(() -> periodicPlain(releases, period));
        if (!mode.equals("rtsj")) {
            periodic.setPriority(Thread.MAX_PRIORITY);
        }
        periodic.start();
        periodic.join();
        stop = true;
        long[] sorted = lateness.clone();
        Arrays.sort(sorted);
        System.out.printf("%s releases %d lateness_us median %.1f p99 %.1f p99.99 %.1f max %.1f"
                + " missed %d heap %d-%d%%%n", mode, releases, sorted[releases / 2] / 1e3,
                sorted[(int) (releases * 0.99)] / 1e3,
                sorted[Math.min(releases - 1, (int) (releases * 0.9999))] / 1e3,
                sorted[releases - 1] / 1e3, missed, lowPercent, highPercent);
    }
}
