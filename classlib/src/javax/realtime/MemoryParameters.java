/*
 * Limits of a schedulable's allocation: in its memory areas, in immortal memory, and a heap
 * allocation rate. The limits are kept; this VM does not enforce them.
 */
package javax.realtime;

public class MemoryParameters implements Cloneable {

    public static final long NO_MAX = -1L;

    private long maxMemoryArea;
    private long maxImmortal;
    private long allocationRate;

    public MemoryParameters(long maxMemoryArea, long maxImmortal) {
        this(maxMemoryArea, maxImmortal, NO_MAX);
    }

    public MemoryParameters(long maxMemoryArea, long maxImmortal, long allocationRate) {
        setMaxMemoryArea(maxMemoryArea);
        setMaxImmortal(maxImmortal);
        setAllocationRate(allocationRate);
    }

    private static long checked(long limit) {
        if (limit < NO_MAX) {
            throw new IllegalArgumentException("limit below NO_MAX");
        }
        return limit;
    }

    public long getMaxMemoryArea() {
        return maxMemoryArea;
    }

    public void setMaxMemoryArea(long maximum) {
        maxMemoryArea = checked(maximum);
    }

    public long getMaxImmortal() {
        return maxImmortal;
    }

    public void setMaxImmortal(long maximum) {
        maxImmortal = checked(maximum);
    }

    public long getAllocationRate() {
        return allocationRate;
    }

    public void setAllocationRate(long rate) {
        allocationRate = checked(rate);
    }

    public Object clone() {
        try {
            return super.clone();
        } catch (CloneNotSupportedException e) {
            throw new InternalError(e.toString());
        }
    }
}
