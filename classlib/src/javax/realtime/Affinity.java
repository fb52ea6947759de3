/*
 * Sets of processors a thread may run on. The VM runs Java code on its CPU records (one
 * processor each); the predefined sets are one per record and one of them all, and only those
 * can be given to a thread. Processor numbers are the operating system's.
 */
package javax.realtime;

import java.util.BitSet;

public final class Affinity {

    private final BitSet processors;

    private Affinity(BitSet processors) {
        this.processors = processors;
    }

    private static native int getSystemCpuId(int index);

    private static native boolean getPredefinedCpuSet(int n, boolean[] cpus);

    private static native void setAffinityNative(int n, Thread thread);

    private static native int getCurrentProcessorNative();

    private static int cpuCount() {
        int count = 0;
        while (getSystemCpuId(count) >= 0) {
            count++;
        }
        return count;
    }

    // Predefined set n as processor numbers; null when there is none.
    private static BitSet predefined(int n, int count) {
        boolean[] cpus = new boolean[count];
        if (!getPredefinedCpuSet(n, cpus)) {
            return null;
        }
        BitSet set = new BitSet();
        for (int i = 0; i < count; i++) {
            if (cpus[i]) {
                set.set(getSystemCpuId(i));
            }
        }
        return set;
    }

    public static BitSet getAvailableProcessors() {
        return getAvailableProcessors(null);
    }

    public static BitSet getAvailableProcessors(BitSet dest) {
        BitSet set = dest != null ? dest : new BitSet();
        set.clear();
        for (int i = 0, id; (id = getSystemCpuId(i)) >= 0; i++) {
            set.set(id);
        }
        return set;
    }

    /* The distinct predefined sets: one per CPU record and one of them all. */
    public static Affinity[] getPredefinedAffinities() {
        int count = cpuCount();
        BitSet[] sets = new BitSet[count + 1];
        int distinct = 0;
        for (int n = 0; n <= count; n++) {
            BitSet set = predefined(n, count);
            boolean seen = set == null;
            for (int i = 0; !seen && i < distinct; i++) {
                seen = sets[i].equals(set);
            }
            if (!seen) {
                sets[distinct++] = set;
            }
        }
        Affinity[] affinities = new Affinity[distinct];
        for (int i = 0; i < distinct; i++) {
            affinities[i] = new Affinity(sets[i]);
        }
        return affinities;
    }

    public static int getPredefinedAffinitiesCount() {
        return getPredefinedAffinities().length;
    }

    /* A set of available processors; only predefined sets can be given to threads. */
    public static Affinity generate(BitSet set) {
        if (set == null || set.isEmpty()) {
            throw new IllegalArgumentException("empty processor set");
        }
        BitSet outside = (BitSet) set.clone();
        outside.andNot(getAvailableProcessors());
        if (!outside.isEmpty()) {
            throw new IllegalArgumentException("processors not available: " + outside);
        }
        return new Affinity((BitSet) set.clone());
    }

    /* Every thread may run on every processor of the VM until set otherwise; with one CPU
     * record every predefined set is that one processor. */
    public static Affinity get(Thread thread) {
        if (thread == null) {
            throw new NullPointerException("thread is null");
        }
        return new Affinity(getAvailableProcessors());
    }

    public static Affinity get(AsyncEventHandler handler) {
        if (handler == null) {
            throw new NullPointerException("handler is null");
        }
        return new Affinity(getAvailableProcessors());
    }

    public static void set(Affinity affinity, Thread thread) {
        if (affinity == null || thread == null) {
            throw new NullPointerException("affinity or thread is null");
        }
        int count = cpuCount();
        for (int n = count; n >= 0; n--) {
            if (affinity.processors.equals(predefined(n, count))) {
                setAffinityNative(n, thread);
                return;
            }
        }
        throw new IllegalArgumentException("not a predefined affinity: " + affinity.processors);
    }

    public static void set(Affinity affinity, AsyncEventHandler handler) {
        if (handler == null) {
            throw new NullPointerException("handler is null");
        }
        set(affinity, handler.serverThread());
    }

    public static boolean isSetAffinitySupported() {
        return true;
    }

    /* The processor the calling thread runs on. */
    public static int getCurrentProcessor() {
        return getCurrentProcessorNative();
    }

    public BitSet getProcessors() {
        return (BitSet) processors.clone();
    }

    public BitSet getProcessors(BitSet dest) {
        if (dest == null) {
            return getProcessors();
        }
        dest.clear();
        dest.or(processors);
        return dest;
    }

    public int getProcessorCount() {
        return processors.cardinality();
    }

    public boolean isProcessorInSet(int processor) {
        return processor >= 0 && processors.get(processor);
    }
}
