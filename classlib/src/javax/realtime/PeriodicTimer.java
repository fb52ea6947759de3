/*
 * A timer that fires at its start and then every interval after it (start + k * interval, so
 * lateness does not accumulate); an interval of zero fires once.
 */
package javax.realtime;

public class PeriodicTimer extends Timer {

    private RelativeTime interval;

    public PeriodicTimer(HighResolutionTime start, RelativeTime interval,
            AsyncEventHandler handler) {
        this(start, interval, null, handler);
    }

    public PeriodicTimer(HighResolutionTime start, RelativeTime interval, Clock clock,
            AsyncEventHandler handler) {
        super(start, clock, handler);
        setInterval(interval);
    }

    public RelativeTime getInterval() {
        synchronized (this) {
            return new RelativeTime(interval);
        }
    }

    public void setInterval(RelativeTime interval) {
        RelativeTime copied = interval == null ? new RelativeTime()
                : (RelativeTime) copy(interval);
        synchronized (this) {
            this.interval = copied;
        }
    }

    long following(long at) {
        long step;
        synchronized (this) {
            step = interval.toNanos();
        }
        return step == 0 ? -1 : at + step;
    }

    public ReleaseParameters createReleaseParameters() {
        HighResolutionTime start = getTime();
        RelativeTime period = getInterval();
        if (period.milli == 0 && period.nano == 0) {
            return super.createReleaseParameters();
        }
        return new PeriodicParameters(start, period);
    }
}
