/*
 * A bounded queue whose writer never blocks: one writer writes without a lock, and readers
 * take elements one at a time, waiting on the queue's monitor and then for an element.
 */
package javax.realtime;

public class WaitFreeWriteQueue {
    private final WaitFreeRing ring;

    public WaitFreeWriteQueue(int maximum) {
        this(null, null, maximum, null);
    }

    public WaitFreeWriteQueue(int maximum, MemoryArea memory) {
        this(null, null, maximum, memory);
    }

    public WaitFreeWriteQueue(Runnable writer, Runnable reader, int maximum, MemoryArea memory) {
        WaitFreeRing.checkParty(writer, "writer");
        WaitFreeRing.checkParty(reader, "reader");
        ring = WaitFreeRing.make(maximum, memory);
    }

    /* Adds element unless the queue is full; never blocks. */
    public boolean write(Object element) {
        WaitFreeRing.checkElement(element);
        return ring.offer(element);
    }

    /* Adds element, replacing the most recently written one when the queue is full; answers
     * whether one was replaced. Never blocks. */
    public boolean force(Object element) {
        WaitFreeRing.checkElement(element);
        return ring.force(element);
    }

    /* Takes the oldest element, waiting for one when the queue is empty. */
    public synchronized Object read() throws InterruptedException {
        ring.awaitElement();
        return ring.poll();
    }

    public synchronized void clear() {
        ring.drain();
    }

    public boolean isEmpty() {
        return ring.isEmpty();
    }

    public boolean isFull() {
        return ring.isFull();
    }

    public int size() {
        return ring.size();
    }
}
