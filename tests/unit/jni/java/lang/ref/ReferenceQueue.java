package java.lang.ref;

// The tests' stand-in for ReferenceQueue: its head word, and the queue of references that are
// enqueued nowhere.
public class ReferenceQueue<T> {
    static final ReferenceQueue<Object> NULL = new ReferenceQueue<>();

    private volatile Reference<? extends T> head;
}
