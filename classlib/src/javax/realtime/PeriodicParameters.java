/*
 * A release every period from a start time: release k comes at start + k * period. A relative
 * start counts from the thread's start; no start means the thread's start. The deadline is the
 * period unless given.
 */
package javax.realtime;

public class PeriodicParameters extends ReleaseParameters {

    private HighResolutionTime start;
    private RelativeTime period;

    public PeriodicParameters(RelativeTime period) {
        this(null, period, null, null);
    }

    public PeriodicParameters(HighResolutionTime start, RelativeTime period) {
        this(start, period, null, null);
    }

    public PeriodicParameters(HighResolutionTime start, RelativeTime period, RelativeTime cost,
            RelativeTime deadline) {
        this(start, period, cost, deadline, null, null);
    }

    public PeriodicParameters(HighResolutionTime start, RelativeTime period, RelativeTime cost,
            RelativeTime deadline, AsyncEventHandler overrunHandler,
            AsyncEventHandler missHandler) {
        super(cost, deadline, overrunHandler, missHandler);
        setPeriod(period);
        setStart(start);
    }

    public HighResolutionTime getStart() {
        return start;
    }

    public void setStart(HighResolutionTime start) {
        if (start != null && !(start instanceof AbsoluteTime)
                && (start.milli < 0 || start.nano < 0)) {
            throw new IllegalArgumentException("negative start");
        }
        this.start = start == null ? new RelativeTime()
                : start instanceof AbsoluteTime ? (HighResolutionTime) new AbsoluteTime(
                        (AbsoluteTime) start) : new RelativeTime((RelativeTime) start);
    }

    public RelativeTime getPeriod() {
        return period;
    }

    public void setPeriod(RelativeTime period) {
        if (period == null || period.milli < 0 || period.nano < 0
                || (period.milli == 0 && period.nano == 0)) {
            throw new IllegalArgumentException("period must be positive");
        }
        this.period = new RelativeTime(period);
    }

    /* The deadline: the period unless set. */
    public RelativeTime getDeadline() {
        RelativeTime deadline = super.getDeadline();
        return deadline != null ? deadline : period;
    }

    public boolean setIfFeasible(RelativeTime period, RelativeTime cost, RelativeTime deadline) {
        setPeriod(period);
        return setIfFeasible(cost, deadline);
    }

    public Object clone() {
        PeriodicParameters copy = (PeriodicParameters) super.clone();
        copy.period = new RelativeTime(period);
        copy.start = start instanceof AbsoluteTime ? (HighResolutionTime) new AbsoluteTime(
                (AbsoluteTime) start) : new RelativeTime((RelativeTime) start);
        return copy;
    }
}
