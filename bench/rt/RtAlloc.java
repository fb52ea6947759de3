/*
 * Latency of single allocations at a fixed heap occupancy, one thread.
 *
 * Fills a table of small objects until the heap's used part reaches the given percentage of its
 * maximum, then replaces random entries of the table with new objects (so occupancy stays put and
 * each allocation leaves one object of garbage) and times every allocation with System.nanoTime.
 * Run it with -Xms equal to -Xmx so that the heap does not grow.
 *
 * Usage: RtAlloc samples occupancyPercent
 * Prints one line: "alloc_us" median p99 p99.9 p99.99 max, then the occupancy reached and the
 * cost of an empty timing (two nanoTime calls) as its median in microseconds. With 0 samples it
 * only fills the heap and prints the occupancy: the same run's VM counters (-verbose:gc), taken
 * from a run with samples, give the VM's work for the timed allocations alone.
 */
import java.util.Arrays;

public class RtAlloc {
    static final class Node {
        Node next;
        int a;
        int b;
        int c;
    }

    public static void main(String[] args) {
        int samples = Integer.parseInt(args[0]);
        int percent = Integer.parseInt(args[1]);
        Runtime rt = Runtime.getRuntime();
        long target = rt.maxMemory() / 100 * percent;
        // The timings' own arrays exist before the fill, so the timed loop allocates only Nodes.
        long[] empty = new long[samples];
        long[] took = new long[samples];
        // Chunks of the table, so that no single array is a large share of the heap.
        Node[][] table = new Node[4096][];
        int chunks = 0;
        while (rt.totalMemory() - rt.freeMemory() < target && chunks < table.length) {
            Node[] chunk = new Node[1024];
            for (int i = 0; i < chunk.length; i++) {
                chunk[i] = new Node();
            }
            table[chunks++] = chunk;
        }
        long used = rt.totalMemory() - rt.freeMemory();
        if (samples == 0) {
            System.out.printf("filled occupancy %d%%%n", used * 100 / rt.maxMemory());
            return;
        }
        long seed = 12345;
        for (int k = 0; k < samples; k++) {
            seed = seed * 6364136223846793005L + 1442695040888963407L;
            int at = (int) ((seed >>> 33) % ((long) chunks * 1024));
            Node[] chunk = table[at >>> 10];
            long t0 = System.nanoTime();
            long t1 = System.nanoTime();
            Node n = new Node();
            long t2 = System.nanoTime();
            chunk[at & 1023] = n;
            empty[k] = t1 - t0;
            took[k] = t2 - t1;
        }
        Arrays.sort(took);
        Arrays.sort(empty);
        System.out.printf("alloc_us %.2f %.2f %.2f %.2f %.2f occupancy %d%% timing %.2f%n",
                at(took, 0.5), at(took, 0.99), at(took, 0.999), at(took, 0.9999),
                took[samples - 1] / 1000.0, used * 100 / rt.maxMemory(), at(empty, 0.5));
    }

    static double at(long[] sorted, double q) {
        int i = (int) Math.min(sorted.length - 1, Math.floor(q * sorted.length));
        return sorted[i] / 1000.0;
    }
}
