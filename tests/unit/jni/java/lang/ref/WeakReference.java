package java.lang.ref;

// The tests' stand-in for WeakReference.
public class WeakReference<T> extends Reference<T> {
    public WeakReference(T referent) {
        super(referent);
    }
}
