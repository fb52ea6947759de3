/*
 * A scoped memory whose allocation time is linear in the object's size: the whole maximum size is
 * taken from the VM's pool when the scope is first entered.
 */
package javax.realtime;

public class LTMemory extends ScopedMemory {

    public LTMemory(long size) {
        super(size, null);
    }

    public LTMemory(long size, Runnable logic) {
        super(size, logic);
    }

    public LTMemory(long initial, long maximum) {
        super(initial, maximum, null);
    }

    public LTMemory(long initial, long maximum, Runnable logic) {
        super(initial, maximum, logic);
    }

    public LTMemory(SizeEstimator size) {
        super(size.getEstimate(), null);
    }

    public LTMemory(SizeEstimator size, Runnable logic) {
        super(size.getEstimate(), logic);
    }

    public String toString() {
        return "LTMemory@" + Integer.toHexString(hashCode());
    }
}
