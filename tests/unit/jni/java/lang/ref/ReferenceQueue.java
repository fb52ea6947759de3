package java.lang.ref;

// The tests' stand-in for ReferenceQueue: its head word only.
public class ReferenceQueue<T> {
    private volatile Reference<? extends T> head;
}
