/*
 * The root class. The VM binds getClass, clone, notify, notifyAll and wait(JI) by their position
 * in the method list (1, 4, 6, 7, 9): members keep their order.
 */
package java.lang;

public class Object {

    public Object() {
    }

    public final native Class<?> getClass();

    public int hashCode() {
        return System.identityHashCode(this);
    }

    public boolean equals(Object obj) {
        return this == obj;
    }

    protected native Object clone() throws CloneNotSupportedException;

    public String toString() {
        return getClass().getName() + "@" + Integer.toHexString(hashCode());
    }

    public final native void notify();

    public final native void notifyAll();

    public final void wait(long timeout) throws InterruptedException {
        wait(timeout, 0);
    }

    /* Waits at most timeout milliseconds and nanos nanoseconds; both 0: without a time-out. */
    public final native void wait(long timeout, int nanos) throws InterruptedException;

    public final void wait() throws InterruptedException {
        wait(0, 0);
    }

    protected void finalize() throws Throwable {
    }
}
