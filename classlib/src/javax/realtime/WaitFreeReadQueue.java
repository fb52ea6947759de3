/*
 * A bounded queue whose reader never blocks: one reader reads without a lock, and writers add
 * elements one at a time, waiting on the queue's monitor and then for room. A reader that wants
 * to wait for data uses waitForData; every write wakes it, whatever notify says (a reader
 * that never woke would wait forever).
 */
package javax.realtime;

public class WaitFreeReadQueue {
    private final WaitFreeRing ring;

    public WaitFreeReadQueue(int maximum, boolean notify) {
        this(null, null, maximum, null, notify);
    }

    public WaitFreeReadQueue(int maximum, MemoryArea memory, boolean notify) {
        this(null, null, maximum, memory, notify);
    }

    public WaitFreeReadQueue(Runnable writer, Runnable reader, int maximum, MemoryArea memory) {
        this(writer, reader, maximum, memory, false);
    }

    public WaitFreeReadQueue(Runnable writer, Runnable reader, int maximum, MemoryArea memory,
            boolean notify) {
        WaitFreeRing.checkParty(writer, "writer");
        WaitFreeRing.checkParty(reader, "reader");
        ring = WaitFreeRing.make(maximum, memory);
    }

    /* Takes the oldest element, or null when the queue is empty; never blocks. */
    public Object read() {
        return ring.poll();
    }

    /* Adds element, waiting for room when the queue is full. */
    public synchronized void write(Object element) throws InterruptedException {
        WaitFreeRing.checkElement(element);
        ring.awaitRoom();
        ring.offer(element);
    }

    /* Waits until the queue holds an element. */
    public void waitForData() throws InterruptedException {
        ring.awaitElement();
    }

    /* Empties the queue; the reader's operation. */
    public void clear() {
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
