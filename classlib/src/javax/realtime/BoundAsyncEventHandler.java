/*
 * A handler with a real-time thread of its own. Every handler of this VM is served by a
 * dedicated thread, so this differs from AsyncEventHandler only in name.
 */
package javax.realtime;

public abstract class BoundAsyncEventHandler extends AsyncEventHandler {

    public BoundAsyncEventHandler() {
        super();
    }

    public BoundAsyncEventHandler(SchedulingParameters scheduling, ReleaseParameters release,
            MemoryParameters memory, MemoryArea area, ProcessingGroupParameters group,
            boolean nonheap, Runnable logic) {
        super(scheduling, release, memory, area, group, nonheap, logic);
    }
}
