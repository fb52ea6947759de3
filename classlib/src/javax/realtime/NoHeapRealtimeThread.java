/*
 * A real-time thread that never touches the heap: it runs in immortal or scoped memory, and a
 * load of a heap reference throws MemoryAccessError. The thread object itself and its initial
 * area must lie outside the heap.
 */
package javax.realtime;

public class NoHeapRealtimeThread extends RealtimeThread {

    public NoHeapRealtimeThread(SchedulingParameters scheduling, MemoryArea area) {
        this(scheduling, null, null, area, null, null);
    }

    public NoHeapRealtimeThread(SchedulingParameters scheduling, ReleaseParameters release,
            MemoryArea area) {
        this(scheduling, release, null, area, null, null);
    }

    public NoHeapRealtimeThread(SchedulingParameters scheduling, ReleaseParameters release,
            MemoryParameters memory, MemoryArea area, ProcessingGroupParameters group,
            Runnable logic) {
        super(scheduling, release, memory, checkedArea(area), group, logic);
        if (MemoryArea.getMemoryArea(this) instanceof HeapMemory) {
            throw new IllegalArgumentException("a no-heap thread must not be allocated in heap");
        }
    }

    private static MemoryArea checkedArea(MemoryArea area) {
        if (area == null || area instanceof HeapMemory) {
            throw new IllegalArgumentException("a no-heap thread needs a non-heap memory area");
        }
        return area;
    }
}
