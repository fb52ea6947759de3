/*
 * Controls of the VM's scheduler: recording, strict priorities, aging limits, micro adjustment
 * and interruption of blocking I/O. The VM binds the natives by their position in the method
 * list (1-8): members keep their order.
 */
package com.orvel.tarvosa.lang;

public final class Scheduler {

    private Scheduler() {
    }

    private static native int recordTo0(byte[] buffer, int flags);

    private static native void recordUserEvent0(int event, String text);

    private static native void useStrictPriority0(boolean strict);

    private static native int setMaxNonStrictPriority0(int priority);

    private static native int setMaxIgnorePriority0(int priority);

    private static native int microAdjustPriority0(Thread thread, int adjustment);

    private static native void setLeastEligible0(Thread thread, boolean leastEligible);

    private static native void interruptBlockingIO0(Thread thread);

    // What setMaxNonStrictPriority0 and setMaxIgnorePriority0 take to only answer the limit.
    private static final int QUERY = -1;

    /*
     * Records scheduler events into buffer, the kinds whose bits flags sets (bit k: kind k);
     * null stops recording. Answers the bytes written into the buffer this one replaces.
     */
    public static int recordTo(byte[] buffer, int flags) {
        return recordTo0(buffer, flags);
    }

    /* A user event (kind 17) with the event code's two low bytes and text. */
    public static void recordUserEvent(int event, String text) {
        recordUserEvent0(event, text);
    }

    /* Strict priority for the calling thread: it does not age. */
    public static void useStrictPriority(boolean strict) {
        useStrictPriority0(strict);
    }

    /* Sets the highest priority that ages; answers the previous limit. */
    public static int setMaxNonStrictPriority(int priority) {
        return setMaxNonStrictPriority0(priority);
    }

    public static int getMaxNonStrictPriority() {
        return setMaxNonStrictPriority0(QUERY);
    }

    public static int setMaxIgnorePriority(int priority) {
        return setMaxIgnorePriority0(priority);
    }

    public static int getMaxIgnorePriority() {
        return setMaxIgnorePriority0(QUERY);
    }

    public static int microAdjustPriority(Thread thread, int adjustment) {
        return microAdjustPriority0(thread, adjustment);
    }

    public static void setLeastEligible(Thread thread, boolean leastEligible) {
        setLeastEligible0(thread, leastEligible);
    }

    public static void interruptBlockingIO(Thread thread) {
        interruptBlockingIO0(thread);
    }
}
