/*
 * A point in time of a clock: milliseconds and nanoseconds since the clock's epoch (for the
 * real-time clock, 1970-01-01T00:00Z as it was when the VM started).
 */
package javax.realtime;

import java.util.Date;

public class AbsoluteTime extends HighResolutionTime {

    public AbsoluteTime() {
        this(0L, 0, null);
    }

    public AbsoluteTime(Clock clock) {
        this(0L, 0, clock);
    }

    public AbsoluteTime(long millis, int nanos) {
        this(millis, nanos, null);
    }

    public AbsoluteTime(long millis, int nanos, Clock clock) {
        super(millis, nanos, clock);
    }

    public AbsoluteTime(AbsoluteTime time) {
        this(time, null);
    }

    public AbsoluteTime(AbsoluteTime time, Clock clock) {
        super(0L, 0, clock != null ? clock : time == null ? null : time.clock);
        if (time == null) {
            throw new IllegalArgumentException("time is null");
        }
        milli = time.milli;
        nano = time.nano;
    }

    public AbsoluteTime(Date date) {
        this(date, null);
    }

    public AbsoluteTime(Date date, Clock clock) {
        super(date == null ? 0L : date.getTime(), 0, clock);
        if (date == null) {
            throw new IllegalArgumentException("date is null");
        }
    }

    public AbsoluteTime absolute(Clock clock) {
        return absolute(clock, null);
    }

    public AbsoluteTime absolute(Clock clock, AbsoluteTime dest) {
        if (dest == null) {
            dest = new AbsoluteTime(this.clock);
        }
        dest.milli = milli;
        dest.nano = nano;
        dest.clock = this.clock;
        return dest;
    }

    public RelativeTime relative(Clock clock) {
        return relative(clock, null);
    }

    /* The time from now on clock (the time's own clock when null) until this time. */
    public RelativeTime relative(Clock clock, RelativeTime dest) {
        Clock c = clock != null ? clock : this.clock;
        AbsoluteTime now = c.getTime();
        if (dest == null) {
            dest = new RelativeTime(c);
        }
        dest.clock = c;
        dest.setNormalized(milli - now.milli, (long) nano - now.nano);
        return dest;
    }

    public AbsoluteTime add(long millis, int nanos) {
        return add(millis, nanos, null);
    }

    public AbsoluteTime add(long millis, int nanos, AbsoluteTime dest) {
        if (dest == null) {
            dest = new AbsoluteTime(clock);
        }
        dest.clock = clock;
        dest.setNormalized(Math.addExact(milli, millis), (long) nano + nanos);
        return dest;
    }

    public final AbsoluteTime add(RelativeTime time) {
        return add(time, null);
    }

    public AbsoluteTime add(RelativeTime time, AbsoluteTime dest) {
        checkClock(time);
        return add(time.milli, time.nano, dest);
    }

    public final RelativeTime subtract(AbsoluteTime time) {
        return subtract(time, null);
    }

    public RelativeTime subtract(AbsoluteTime time, RelativeTime dest) {
        checkClock(time);
        if (dest == null) {
            dest = new RelativeTime(clock);
        }
        dest.clock = clock;
        dest.setNormalized(Math.subtractExact(milli, time.milli), (long) nano - time.nano);
        return dest;
    }

    public final AbsoluteTime subtract(RelativeTime time) {
        return subtract(time, null);
    }

    public AbsoluteTime subtract(RelativeTime time, AbsoluteTime dest) {
        checkClock(time);
        if (dest == null) {
            dest = new AbsoluteTime(clock);
        }
        dest.clock = clock;
        dest.setNormalized(Math.subtractExact(milli, time.milli), (long) nano - time.nano);
        return dest;
    }

    public Date getDate() {
        return new Date(milli);
    }

    public void set(Date date) {
        if (date == null) {
            throw new IllegalArgumentException("date is null");
        }
        set(date.getTime(), 0);
    }

    public String toString() {
        return "AbsoluteTime(" + milli + " ms, " + nano + " ns)";
    }
}
