/*
 * A time as milliseconds and nanoseconds of a clock. The VM reads and writes milli and nano by
 * name. Every value is kept normalised: nano lies in -999999..999999 with the sign of milli.
 */
package javax.realtime;

public abstract class HighResolutionTime implements Comparable, Cloneable {

    long milli;
    int nano;
    Clock clock;

    static final long NANOS_PER_MILLI = 1000000L;

    HighResolutionTime(long millis, int nanos, Clock clock) {
        this.clock = clock != null ? clock : Clock.getRealtimeClock();
        setNormalized(millis, nanos);
    }

    /* Sets the time from a millisecond and nanosecond pair in any range. */
    final void setNormalized(long millis, long nanos) {
        long m = millis + nanos / NANOS_PER_MILLI;
        if (((millis ^ m) & ((nanos / NANOS_PER_MILLI) ^ m)) < 0) {
            throw new ArithmeticException("time overflow");
        }
        int n = (int) (nanos % NANOS_PER_MILLI);
        if (m > 0 && n < 0) {
            m--;
            n += NANOS_PER_MILLI;
        } else if (m < 0 && n > 0) {
            m++;
            n -= NANOS_PER_MILLI;
        }
        milli = m;
        nano = n;
    }

    public final long getMilliseconds() {
        return milli;
    }

    public final int getNanoseconds() {
        return nano;
    }

    public Clock getClock() {
        return clock;
    }

    public void set(long millis) {
        set(millis, 0);
    }

    public void set(long millis, int nanos) {
        setNormalized(millis, nanos);
    }

    public void set(HighResolutionTime time) {
        if (time == null) {
            throw new IllegalArgumentException("time is null");
        }
        if (time.getClass() != getClass()) {
            throw new IllegalArgumentException("time of another kind");
        }
        milli = time.milli;
        nano = time.nano;
        clock = time.clock;
    }

    /* Arithmetic takes times of the same clock only. */
    final void checkClock(HighResolutionTime time) {
        if (time == null) {
            throw new IllegalArgumentException("time is null");
        }
        if (time.clock != clock) {
            throw new ArithmeticException("times of different clocks");
        }
    }

    public abstract AbsoluteTime absolute(Clock clock);

    public abstract AbsoluteTime absolute(Clock clock, AbsoluteTime dest);

    public abstract RelativeTime relative(Clock clock);

    public abstract RelativeTime relative(Clock clock, RelativeTime dest);

    public int compareTo(HighResolutionTime time) {
        if (time == null) {
            throw new IllegalArgumentException("time is null");
        }
        if (time.getClass() != getClass() || time.clock != clock) {
            throw new ClassCastException("times of different kinds or clocks");
        }
        if (milli != time.milli) {
            return milli < time.milli ? -1 : 1;
        }
        return nano == time.nano ? 0 : nano < time.nano ? -1 : 1;
    }

    public int compareTo(Object object) {
        return compareTo((HighResolutionTime) object);
    }

    public boolean equals(HighResolutionTime time) {
        return time != null && time.getClass() == getClass() && time.clock == clock
                && milli == time.milli && nano == time.nano;
    }

    public boolean equals(Object object) {
        return object instanceof HighResolutionTime && equals((HighResolutionTime) object);
    }

    public int hashCode() {
        return (int) (milli ^ (milli >>> 32)) * 31 + nano;
    }

    public Object clone() {
        try {
            return super.clone();
        } catch (CloneNotSupportedException e) {
            throw new InternalError(e.toString());
        }
    }

    /* The time as nanoseconds, saturated at the ends of long. */
    final long toNanos() {
        if (milli > Long.MAX_VALUE / NANOS_PER_MILLI) {
            return Long.MAX_VALUE;
        }
        if (milli < Long.MIN_VALUE / NANOS_PER_MILLI) {
            return Long.MIN_VALUE;
        }
        return milli * NANOS_PER_MILLI + nano;
    }

    /* Waits on target (whose monitor the caller holds) for a relative time or until an
     * absolute time; a time of another clock than the real-time clock is refused. */
    public static void waitForObject(Object target, HighResolutionTime time)
            throws InterruptedException {
        if (target == null) {
            throw new NullPointerException("target is null");
        }
        if (time == null) {
            target.wait();
            return;
        }
        if (time instanceof AbsoluteTime) {
            com.orvel.tarvosa.realtime.LowLevelRTSJ.wait0(target, time.clock, time.milli,
                    time.nano, true);
        } else {
            if (time.milli < 0 || time.nano < 0) {
                throw new IllegalArgumentException("negative relative time");
            }
            if (time.milli == 0 && time.nano == 0) {
                target.wait();
                return;
            }
            com.orvel.tarvosa.realtime.LowLevelRTSJ.wait0(target, time.clock, time.milli,
                    time.nano, false);
        }
    }
}
