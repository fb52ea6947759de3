/*
 * Reference queues of this VM. The collector links a cleared reference into its queue by
 * itself, without a monitor: it sets the reference's queue to ENQUEUED, its next to the old head
 * (or to the reference itself when the queue was empty) and head to the reference. The head is
 * the first instance field, word 3, where the collector finds it. Java code changes head only by
 * compare-and-swap, so that a reference the collector links in meanwhile is never lost; and a
 * caller waiting in remove() looks at the head again at least every POLL_MILLIS.
 */
package java.lang.ref;

import java.util.function.Consumer;
import sun.misc.Unsafe;

public class ReferenceQueue<T> {

    private volatile Reference<? extends T> head;
    private final Object lock = new Object();

    // The collector links references in without notifying; waiting callers look again this often.
    private static final long POLL_MILLIS = 10;

    private static final Unsafe UNSAFE = Unsafe.getUnsafe();
    private static final long HEAD_OFFSET;

    static {
        try {
            HEAD_OFFSET = UNSAFE.objectFieldOffset(ReferenceQueue.class.getDeclaredField("head"));
        } catch (NoSuchFieldException e) {
            throw new Error(e);
        }
    }

    /* The queue of references that are never enqueued, and the mark of enqueued ones. */
    private static final class Null<S> extends ReferenceQueue<S> {
        @Override
        boolean enqueue(Reference<? extends S> r) {
            return false;
        }
    }

    static ReferenceQueue<Object> NULL = new Null<>();
    static ReferenceQueue<Object> ENQUEUED = new Null<>();

    public ReferenceQueue() {
    }

    /* Called by Reference.enqueue; false when r was enqueued already or has no queue. */
    boolean enqueue(Reference<? extends T> r) {
        synchronized (lock) {
            ReferenceQueue<?> q = r.queue;
            if (q == NULL || q == ENQUEUED) {
                return false;
            }
            r.queue = ENQUEUED;
            Reference<? extends T> h;
            do {
                h = head;
                r.next = h == null ? r : h;
            } while (!UNSAFE.compareAndSwapObject(this, HEAD_OFFSET, h, r));
            if (r instanceof FinalReference) {
                sun.misc.VM.addFinalRefCount(1);
            }
            lock.notifyAll();
            return true;
        }
    }

    private Reference<? extends T> unlinkHead() {
        Reference<? extends T> r;
        Reference next;
        do {
            r = head;
            if (r == null) {
                return null;
            }
            next = r.next == r ? null : r.next;
        } while (!UNSAFE.compareAndSwapObject(this, HEAD_OFFSET, r, next));
        r.queue = NULL;
        r.next = r;
        if (r instanceof FinalReference) {
            sun.misc.VM.addFinalRefCount(-1);
        }
        return r;
    }

    public Reference<? extends T> poll() {
        if (head == null) {
            return null;
        }
        return unlinkHead();
    }

    public Reference<? extends T> remove(long timeout)
            throws IllegalArgumentException, InterruptedException {
        if (timeout < 0) {
            throw new IllegalArgumentException("Negative timeout value");
        }
        Reference<? extends T> r = unlinkHead();
        if (r != null) {
            return r;
        }
        long start = timeout == 0 ? 0 : System.nanoTime();
        synchronized (lock) {
            for (;;) {
                long wait = POLL_MILLIS;
                if (timeout != 0) {
                    long left = timeout - (System.nanoTime() - start) / 1000000;
                    if (left <= 0) {
                        return null;
                    }
                    wait = Math.min(left, POLL_MILLIS);
                }
                lock.wait(wait);
                r = unlinkHead();
                if (r != null) {
                    return r;
                }
            }
        }
    }

    public Reference<? extends T> remove() throws InterruptedException {
        return remove(0);
    }

    /* Visits the queued references, for diagnostics; the queue may change meanwhile. */
    void forEach(Consumer<? super Reference<? extends T>> action) {
        for (Reference<? extends T> r = head; r != null; ) {
            action.accept(r);
            @SuppressWarnings("unchecked")
            Reference<? extends T> next = (Reference<? extends T>) r.next;
            r = next == r ? null : next;
        }
    }
}
