package java.lang.ref;

// The tests' stand-in for Reference: the four words the collector reads (referent 3, queue 4,
// next 5, discovered 6), registration with the collector through activate() as the VM's own
// Reference does, and get() in Java.
public abstract class Reference<T> {
    private T referent;
    volatile ReferenceQueue<? super T> queue;
    volatile Reference<?> next;
    private transient Reference<T> discovered;

    private native void activate();

    @SuppressWarnings("unchecked")
    Reference(T referent) {
        this.referent = referent;
        this.queue = (ReferenceQueue<? super T>) ReferenceQueue.NULL;
        activate();
    }

    public T get() {
        return referent;
    }
}
