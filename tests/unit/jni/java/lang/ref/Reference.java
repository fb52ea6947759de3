package java.lang.ref;

// The tests' stand-in for Reference: the four words the collector reads (referent 3, queue 4,
// next 5, discovered 6) and get() in Java.
public abstract class Reference<T> {
    private T referent;
    volatile ReferenceQueue<? super T> queue;
    volatile Reference<?> next;
    private transient Reference<T> discovered;

    Reference(T referent) {
        this.referent = referent;
    }

    public T get() {
        return referent;
    }
}
