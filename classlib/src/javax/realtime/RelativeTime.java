/*
 * A length of time of a clock, as milliseconds and nanoseconds.
 */
package javax.realtime;

public class RelativeTime extends HighResolutionTime {

    public RelativeTime() {
        this(0L, 0, null);
    }

    public RelativeTime(Clock clock) {
        this(0L, 0, clock);
    }

    public RelativeTime(long millis, int nanos) {
        this(millis, nanos, null);
    }

    public RelativeTime(long millis, int nanos, Clock clock) {
        super(millis, nanos, clock);
    }

    public RelativeTime(RelativeTime time) {
        this(time, null);
    }

    public RelativeTime(RelativeTime time, Clock clock) {
        super(0L, 0, clock != null ? clock : time == null ? null : time.clock);
        if (time == null) {
            throw new IllegalArgumentException("time is null");
        }
        milli = time.milli;
        nano = time.nano;
    }

    public AbsoluteTime absolute(Clock clock) {
        return absolute(clock, null);
    }

    /* Now on clock (the time's own clock when null) plus this length. */
    public AbsoluteTime absolute(Clock clock, AbsoluteTime dest) {
        Clock c = clock != null ? clock : this.clock;
        AbsoluteTime now = c.getTime();
        if (dest == null) {
            dest = new AbsoluteTime(c);
        }
        dest.clock = c;
        dest.setNormalized(Math.addExact(now.milli, milli), (long) now.nano + nano);
        return dest;
    }

    public RelativeTime relative(Clock clock) {
        return relative(clock, null);
    }

    public RelativeTime relative(Clock clock, RelativeTime dest) {
        if (dest == null) {
            dest = new RelativeTime(this.clock);
        }
        dest.milli = milli;
        dest.nano = nano;
        dest.clock = this.clock;
        return dest;
    }

    public RelativeTime add(long millis, int nanos) {
        return add(millis, nanos, null);
    }

    public RelativeTime add(long millis, int nanos, RelativeTime dest) {
        if (dest == null) {
            dest = new RelativeTime(clock);
        }
        dest.clock = clock;
        dest.setNormalized(Math.addExact(milli, millis), (long) nano + nanos);
        return dest;
    }

    public RelativeTime add(RelativeTime time) {
        return add(time, null);
    }

    public RelativeTime add(RelativeTime time, RelativeTime dest) {
        checkClock(time);
        return add(time.milli, time.nano, dest);
    }

    public RelativeTime subtract(RelativeTime time) {
        return subtract(time, null);
    }

    public RelativeTime subtract(RelativeTime time, RelativeTime dest) {
        checkClock(time);
        if (dest == null) {
            dest = new RelativeTime(clock);
        }
        dest.clock = clock;
        dest.setNormalized(Math.subtractExact(milli, time.milli), (long) nano - time.nano);
        return dest;
    }

    public String toString() {
        return "RelativeTime(" + milli + " ms, " + nano + " ns)";
    }
}
