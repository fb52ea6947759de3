/*
 * References of this VM. The collector discovers a reference that activate() registered, clears
 * it and links it into its queue by itself (ReferenceQueue); only sun.misc.Cleaner objects come
 * back to Java, through the collector's pending list that the reference handler thread takes
 * with pending(). The VM reads referent, queue, next and discovered at words 3-6.
 */
package java.lang.ref;

import sun.misc.Cleaner;
import sun.misc.JavaLangRefAccess;
import sun.misc.SharedSecrets;

public abstract class Reference<T> {

    private T referent;
    volatile ReferenceQueue<? super T> queue;
    volatile Reference next;
    private transient Reference<T> discovered;

    /* The VM's natives: the pending list's head (waiting for one with wait), registration with
     * the collector, and the referent as the collector lets it be read. */
    private static native Reference<Object> pending(boolean wait);
    private native void activate();
    public native T get();

    /* Runs the cleaners that the collector hands over, for the life of the VM. */
    private static class ReferenceHandler extends Thread {
        ReferenceHandler(ThreadGroup g, String name) {
            super(g, name);
        }

        public void run() {
            for (;;) {
                tryHandlePending(true);
            }
        }
    }

    /* Cleans one pending cleaner; false when none was pending (and wait was false). */
    static boolean tryHandlePending(boolean wait) {
        Reference<Object> r = pending(wait);
        if (r == null) {
            return false;
        }
        if (r instanceof Cleaner) {
            ((Cleaner) r).clean();
        }
        return true;
    }

    static {
        ThreadGroup tg = Thread.currentThread().getThreadGroup();
        while (tg.getParent() != null) {
            tg = tg.getParent();
        }
        Thread handler = new ReferenceHandler(tg, "Reference Handler");
        // One below the highest normal priority: threads of an application at MAX_PRIORITY
        // (and every real-time priority) take the CPU from it at once.
        handler.setPriority(Thread.MAX_PRIORITY - 1);
        handler.setDaemon(true);
        handler.start();
        SharedSecrets.setJavaLangRefAccess(new JavaLangRefAccess() {
            public boolean tryHandlePendingReference() {
                return tryHandlePending(false);
            }
        });
    }

    public void clear() {
        this.referent = null;
    }

    public boolean isEnqueued() {
        return this.queue == ReferenceQueue.ENQUEUED;
    }

    /* An enqueued reference no longer leads to its referent, as after the collector's clearing. */
    public boolean enqueue() {
        this.referent = null;
        return this.queue.enqueue(this);
    }

    /* A copy would be a second reference the collector never registered. */
    @Override
    protected Object clone() throws CloneNotSupportedException {
        throw new CloneNotSupportedException();
    }

    Reference(T referent) {
        this(referent, null);
    }

    @SuppressWarnings("unchecked")
    Reference(T referent, ReferenceQueue<? super T> queue) {
        this.referent = referent;
        this.queue = queue == null ? (ReferenceQueue<? super T>) ReferenceQueue.NULL : queue;
        activate();
    }
}
