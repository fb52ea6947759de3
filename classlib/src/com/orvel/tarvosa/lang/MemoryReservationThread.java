/*
 * The collector's reserved memory: a thread that keeps the reserve filled, and the controls of
 * it. The VM binds the natives by their position in the method list (0-4): members keep their
 * order.
 */
package com.orvel.tarvosa.lang;

public final class MemoryReservationThread extends Thread {

    /* Percent of the heap held back as the reserve. */
    public static native int reservedMemoryPercentage();

    /* Blocks held in the reserve now. */
    public static native int reservedMemory();

    /* The lowest reserve seen; with reset, the count starts again from the reserve held now. */
    public static native int minReservedMemory(boolean reset);

    /* Fills the reserve; with forever, waits for the next need and fills it again, never
     * returning. */
    private static native void performReservation(boolean forever);

    /* Threads of at least this priority may draw on the reserve. */
    public static native void registerPriority(int priority);

    public MemoryReservationThread() {
        super("Memory Reservation");
        setDaemon(true);
        // Below MAX_PRIORITY, so that an application thread at MAX_PRIORITY takes the CPU from
        // it at once; threads of real-time priorities always do.
        setPriority(MAX_PRIORITY - 1);
    }

    @Override
    public void run() {
        performReservation(true);
    }

    /* Fills the reserve once on the calling thread. */
    public static void fillReserve() {
        performReservation(false);
    }
}
