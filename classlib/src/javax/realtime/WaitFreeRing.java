/*
 * The ring under the wait-free queues: one writer and one reader at a time, neither taking a
 * lock. Each side writes only its own counter; a side that must wait parks and the other side
 * unparks it, so the non-blocking side never waits for the blocking one.
 */
package javax.realtime;

import java.util.concurrent.atomic.AtomicReferenceArray;
import java.util.concurrent.locks.LockSupport;

final class WaitFreeRing {
    private final AtomicReferenceArray<Object> slots;
    private final int capacity;
    private volatile long taken;  // written by the reader only
    private volatile long put;  // written by the writer only
    private volatile Thread waitingReader;
    private volatile Thread waitingWriter;

    private WaitFreeRing(int capacity) {
        this.capacity = capacity;
        slots = new AtomicReferenceArray<Object>(capacity);
    }

    /* A ring of capacity elements made in memory (the current area when null). */
    static WaitFreeRing make(final int capacity, MemoryArea memory) {
        if (capacity <= 0) {
            throw new IllegalArgumentException("maximum must be positive");
        }
        if (memory == null) {
            return new WaitFreeRing(capacity);
        }
        final WaitFreeRing[] made = new WaitFreeRing[1];
        memory.executeInArea(new Runnable() {
            public void run() {
                made[0] = new WaitFreeRing(capacity);
            }
        });
        return made[0];
    }

    /* The reader and writer a queue is made for: a thread or a schedulable object, or null. */
    static void checkParty(Runnable party, String role) {
        if (party != null && !(party instanceof Thread) && !(party instanceof Schedulable)) {
            throw new IllegalArgumentException(role + " is neither a thread nor schedulable");
        }
    }

    static void checkElement(Object element) {
        if (element == null) {
            throw new IllegalArgumentException("element is null");
        }
    }

    int capacity() {
        return capacity;
    }

    int size() {
        long n = put - taken;
        return n <= 0 ? 0 : (int) Math.min(n, capacity);
    }

    boolean isEmpty() {
        return put - taken <= 0;
    }

    boolean isFull() {
        return put - taken >= capacity;
    }

    /* Writer: adds element unless the ring is full. */
    boolean offer(Object element) {
        long p = put;
        if (p - taken >= capacity) {
            return false;
        }
        publish(p, element);
        return true;
    }

    /* Writer: adds element, replacing the newest one when the ring is full; answers whether it
     * replaced one. */
    boolean force(Object element) {
        long p = put;
        if (p - taken >= capacity) {
            int newest = (int) ((p - 1) % capacity);
            Object old = slots.get(newest);
            if (old != null && slots.compareAndSet(newest, old, element)) {
                return true;
            }
            // The reader has taken the newest element, so every older slot is free.
        }
        publish(p, element);
        return false;
    }

    private void publish(long p, Object element) {
        slots.set((int) (p % capacity), element);
        put = p + 1;
        Thread reader = waitingReader;
        if (reader != null) {
            LockSupport.unpark(reader);
        }
    }

    /* Reader: the oldest element, or null when the ring is empty. */
    Object poll() {
        long t = taken;
        if (put - t <= 0) {
            return null;
        }
        Object element = slots.getAndSet((int) (t % capacity), null);
        taken = t + 1;
        Thread writer = waitingWriter;
        if (writer != null) {
            LockSupport.unpark(writer);
        }
        return element;
    }

    /* Reader: takes every element. */
    void drain() {
        while (poll() != null) {
        }
    }

    /* Reader: waits until an element is there. */
    void awaitElement() throws InterruptedException {
        waitingReader = Thread.currentThread();
        try {
            while (isEmpty()) {
                park();
            }
        } finally {
            waitingReader = null;
        }
    }

    /* Writer: waits until there is room. */
    void awaitRoom() throws InterruptedException {
        waitingWriter = Thread.currentThread();
        try {
            while (isFull()) {
                park();
            }
        } finally {
            waitingWriter = null;
        }
    }

    private void park() throws InterruptedException {
        if (Thread.interrupted()) {
            throw new InterruptedException();
        }
        LockSupport.park(this);
        if (Thread.interrupted()) {
            throw new InterruptedException();
        }
    }
}
