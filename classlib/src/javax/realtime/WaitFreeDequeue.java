/*
 * Two queues in one: elements written without blocking are read by blocking readers, and
 * elements written by blocking writers are read without blocking.
 */
package javax.realtime;

public class WaitFreeDequeue {
    private final WaitFreeWriteQueue toBlockingReaders;
    private final WaitFreeReadQueue toNonBlockingReaders;

    public WaitFreeDequeue(Runnable writer, Runnable reader, int maximum, MemoryArea memory) {
        toBlockingReaders = new WaitFreeWriteQueue(writer, reader, maximum, memory);
        toNonBlockingReaders = new WaitFreeReadQueue(writer, reader, maximum, memory);
    }

    /* Takes an element written by nonBlockingWrite or force, waiting for one. */
    public Object blockingRead() throws InterruptedException {
        return toBlockingReaders.read();
    }

    /* Adds an element for nonBlockingRead, waiting for room. */
    public boolean blockingWrite(Object element) throws InterruptedException {
        toNonBlockingReaders.write(element);
        return true;
    }

    /* Adds an element for blockingRead, replacing the newest when full. */
    public boolean force(Object element) {
        return toBlockingReaders.force(element);
    }

    /* Takes an element written by blockingWrite, or null. */
    public Object nonBlockingRead() {
        return toNonBlockingReaders.read();
    }

    /* Adds an element for blockingRead unless that side is full. */
    public boolean nonBlockingWrite(Object element) {
        return toBlockingReaders.write(element);
    }
}
