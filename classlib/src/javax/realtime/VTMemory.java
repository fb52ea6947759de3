/*
 * A scoped memory whose allocation time is variable: the whole maximum size is
 * taken from the VM's pool when the scope is first entered.
 */
package javax.realtime;

public class VTMemory extends ScopedMemory {

    public VTMemory(long size) {
        super(size, null);
    }

    public VTMemory(long size, Runnable logic) {
        super(size, logic);
    }

    public VTMemory(long initial, long maximum) {
        super(initial, maximum, null);
    }

    public VTMemory(long initial, long maximum, Runnable logic) {
        super(initial, maximum, logic);
    }

    public VTMemory(SizeEstimator size) {
        super(size.getEstimate(), null);
    }

    public VTMemory(SizeEstimator size, Runnable logic) {
        super(size.getEstimate(), logic);
    }

    public String toString() {
        return "VTMemory@" + Integer.toHexString(hashCode());
    }
}
