/*
 * A periodic task that allocates garbage at a steady rate while a few megabytes stay live, and
 * measures how long each iteration takes from its release time to the end of its work. The
 * worst iteration is the longest the task was held up, by its own work, the collector and the
 * scheduler together.
 * Usage: PeriodicTask [iterations [period in ms]]
 */
import java.util.Arrays;

public class PeriodicTask {
    // Live data: a ring of small object graphs, one replaced every iteration, so that older
    // ones become garbage and the collector always has a live set to trace.
    static final int LIVE_SLOTS = 2000;
    static final Object[] live = new Object[LIVE_SLOTS];
    static long allocatedBytes;
    // Keeps the work's results alive, so that no JIT can drop the work.
    static int sink;

    static final class Node {
        final Node next;
        final int[] payload;

        Node(Node next, int size) {
            this.next = next;
            this.payload = new int[size];
        }
    }

    // The work of one iteration: a short-lived list, some text, and one new live graph.
    static int work(int iteration) {
        Node list = null;
        for (int i = 0; i < 100; i++) {
            list = new Node(list, 16 + i % 32);
        }
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < 20; i++) {
            sb.append(iteration).append(':').append(i).append(' ');
        }
        live[iteration % LIVE_SLOTS] = new Node(new Node(null, 256), 256);
        allocatedBytes += 100 * (16 + 40 * 4) + sb.capacity() * 2 + 2 * (16 + 256 * 4);
        int sum = 0;
        for (Node n = list; n != null; n = n.next) {
            sum += n.payload.length;
        }
        return sum + sb.length();
    }

    public static void main(String[] args) throws InterruptedException {
        int iterations = args.length > 0 ? Integer.parseInt(args[0]) : 2000;
        long periodNs = (args.length > 1 ? Long.parseLong(args[1]) : 2) * 1000000L;
        long[] times = new long[iterations];
        long release = System.nanoTime();
        for (int i = 0; i < iterations; i++) {
            sink += work(i);
            long end = System.nanoTime();
            times[i] = end - release;
            release += periodNs;
            long wait = release - System.nanoTime();
            if (wait > 0) {
                Thread.sleep(wait / 1000000L, (int) (wait % 1000000L));
            }
        }
        long[] sorted = times.clone();
        Arrays.sort(sorted);
        System.out.printf("%d iterations every %d ms, %.1f MB allocated%n", iterations,
                periodNs / 1000000L, allocatedBytes / 1e6);
        System.out.printf("iteration time: median %.3f ms, 99th percentile %.3f ms, "
                + "worst %.3f ms%n", sorted[iterations / 2] / 1e6,
                sorted[iterations * 99 / 100] / 1e6, sorted[iterations - 1] / 1e6);
    }
}
