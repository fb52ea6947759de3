/*
 * The collector of the heap, as RealtimeSystem.currentGC answers it.
 */
package javax.realtime;

public abstract class GarbageCollector {

    protected GarbageCollector() {
    }

    /* The longest a higher-priority thread waits for the collector to give up the processor. */
    public abstract RelativeTime getPreemptionLatency();

    /* The VM's incremental collector works in steps that end at yield points like any other
     * code, so it adds no wait of its own to a hand-over. */
    static final class Incremental extends GarbageCollector {
        static final Incremental INSTANCE = new Incremental();

        public RelativeTime getPreemptionLatency() {
            return new RelativeTime(0, 0);
        }
    }
}
