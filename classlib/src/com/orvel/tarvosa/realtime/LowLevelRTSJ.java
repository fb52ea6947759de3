/*
 * The real-time classes' way into the VM: heap facts, the no-heap flag, timed waits on a
 * real-time clock and asynchronous interruption. The VM binds the natives by their position in
 * the method list (1-3, 5, 6): members keep their order.
 */
package com.orvel.tarvosa.realtime;

import javax.realtime.Clock;
import javax.realtime.MemoryArea;

public final class LowLevelRTSJ {

    private LowLevelRTSJ() {
    }

    public static native int blockSize();

    /* Marks the calling thread as one that must not touch the heap; answers the old mark. */
    public static native boolean setIsNoHeapThread(boolean noHeap);

    public static native MemoryArea getMemoryArea();

    /* Waits on monitor for a relative time of clock; false only for an absolute deadline that
     * had passed already. */
    public static boolean waitRelative(Object monitor, Clock clock, long millis, int nanos)
            throws InterruptedException {
        if (millis < 0 || nanos < 0 || nanos > 999999) {
            throw new IllegalArgumentException("millis: " + millis + " nanos: " + nanos);
        }
        return wait0(monitor, clock, millis, nanos, false);
    }

    public static native boolean wait0(Object monitor, Clock clock, long millis, int nanos,
            boolean absolute) throws InterruptedException;

    public static native void throwPendingAsynchronouslyInterruptedException();

    /* Throws a checked exception where the caller cannot declare it. */
    @SuppressWarnings("unchecked")
    public static <T extends Throwable> T rethrow(Throwable t) throws T {
        throw (T) t;
    }
}
