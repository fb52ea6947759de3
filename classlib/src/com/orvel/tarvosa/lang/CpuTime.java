/*
 * CPU time used by threads. This platform measures none: the rate is unknown (-1) and no
 * accurate time is kept. The VM binds the natives by their position in the method list (7, 17):
 * members keep their order.
 */
package com.orvel.tarvosa.lang;

import javax.realtime.RelativeTime;

public final class CpuTime {

    // What nativeGetCpuRate answers when the platform does not know the rate.
    private static final long UNKNOWN_RATE = -1L;
    private static final long NANOS_PER_MILLI = 1000000L;
    private static final long NANOS_PER_SECOND = 1000000000L;

    private CpuTime() {
    }

    /* Ticks of the CPU-time counter per second, or -1 when the platform has none. */
    public static long getCpuRate() {
        return nativeGetCpuRate();
    }

    public static boolean isCpuRateKnown() {
        return nativeGetCpuRate() != UNKNOWN_RATE;
    }

    /* The calling thread's accurate CPU time, or null when the platform keeps none. */
    public static RelativeTime getCurrentThreadCpuTime() {
        return getThreadCpuTime(Thread.currentThread());
    }

    /* The thread's accurate CPU time, or null when the platform keeps none. */
    public static RelativeTime getThreadCpuTime(Thread thread) {
        RelativeTime time = new RelativeTime();
        return getThreadCpuTime(thread, time) ? time : null;
    }

    /* Stores the thread's accurate CPU time into time; false when the platform keeps none. */
    public static boolean getThreadCpuTime(Thread thread, RelativeTime time) {
        checkArguments(thread, time);
        return nativeGetAccurateCpuTime(thread, time);
    }

    public static boolean isAccurateCpuTimeSupported() {
        return getThreadCpuTime(Thread.currentThread(), new RelativeTime());
    }

    /* Member 7. */
    private static native long nativeGetCpuRate();

    private static void checkArguments(Thread thread, RelativeTime time) {
        if (thread == null) {
            throw new NullPointerException("thread is null");
        }
        if (time == null) {
            throw new NullPointerException("time is null");
        }
    }

    /* The thread's accurate CPU time in nanoseconds, or -1 when the platform keeps none. */
    public static long getThreadCpuTimeNanos(Thread thread) {
        RelativeTime time = getThreadCpuTime(thread);
        return time == null ? -1L : nanosOf(time);
    }

    public static long getCurrentThreadCpuTimeNanos() {
        return getThreadCpuTimeNanos(Thread.currentThread());
    }

    /* Counter ticks as nanoseconds; the rate must be known. */
    public static long ticksToNanos(long ticks) {
        long rate = knownRate();
        return ticks / rate * NANOS_PER_SECOND + ticks % rate * NANOS_PER_SECOND / rate;
    }

    public static RelativeTime ticksToTime(long ticks) {
        long nanos = ticksToNanos(ticks);
        return new RelativeTime(nanos / NANOS_PER_MILLI, (int) (nanos % NANOS_PER_MILLI));
    }

    public static long nanosOf(RelativeTime time) {
        return time.getMilliseconds() * NANOS_PER_MILLI + time.getNanoseconds();
    }

    private static long knownRate() {
        long rate = nativeGetCpuRate();
        if (rate <= 0) {
            throw new UnsupportedOperationException("CPU rate is not known on this platform");
        }
        return rate;
    }

    public static boolean isCpuTimeSupported() {
        return isCpuRateKnown() || isAccurateCpuTimeSupported();
    }

    /* Stores the calling thread's accurate CPU time into time; false when there is none. */
    public static boolean getCurrentThreadCpuTime(RelativeTime time) {
        return getThreadCpuTime(Thread.currentThread(), time);
    }

    /* Member 17. */
    private static native boolean nativeGetAccurateCpuTime(Thread thread, RelativeTime time);
}
