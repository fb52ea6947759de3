/*
 * A group of schedulables sharing a budget of cost per period. Kept only: this VM does not
 * support cost enforcement, so the group's overrun and miss handlers are never released.
 */
package javax.realtime;

public class ProcessingGroupParameters implements Cloneable {

    private HighResolutionTime start;
    private RelativeTime period;
    private RelativeTime cost;
    private RelativeTime deadline;
    private AsyncEventHandler overrunHandler;
    private AsyncEventHandler missHandler;

    public ProcessingGroupParameters(HighResolutionTime start, RelativeTime period,
            RelativeTime cost, RelativeTime deadline, AsyncEventHandler overrunHandler,
            AsyncEventHandler missHandler) {
        setPeriod(period);
        setStart(start);
        setCost(cost);
        setDeadline(deadline);
        this.overrunHandler = overrunHandler;
        this.missHandler = missHandler;
    }

    public HighResolutionTime getStart() {
        return start;
    }

    public void setStart(HighResolutionTime start) {
        this.start = Timer.copy(start);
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

    public RelativeTime getCost() {
        return cost;
    }

    public void setCost(RelativeTime cost) {
        this.cost = cost != null ? ReleaseParameters.copy(cost) : new RelativeTime();
    }

    public RelativeTime getDeadline() {
        return deadline;
    }

    public void setDeadline(RelativeTime deadline) {
        this.deadline = deadline != null ? ReleaseParameters.copy(deadline) : period;
    }

    public AsyncEventHandler getCostOverrunHandler() {
        return overrunHandler;
    }

    public void setCostOverrunHandler(AsyncEventHandler handler) {
        this.overrunHandler = handler;
    }

    public AsyncEventHandler getDeadlineMissHandler() {
        return missHandler;
    }

    public void setDeadlineMissHandler(AsyncEventHandler handler) {
        this.missHandler = handler;
    }

    public boolean setIfFeasible(RelativeTime period, RelativeTime cost, RelativeTime deadline) {
        setPeriod(period);
        setCost(cost);
        setDeadline(deadline);
        return true;
    }

    public Object clone() {
        try {
            return super.clone();
        } catch (CloneNotSupportedException e) {
            throw new InternalError(e.toString());
        }
    }
}
