/*
 * When a schedulable is released and how long it may run. Cost is kept for feasibility but not
 * enforced: this VM does not support cost enforcement.
 */
package javax.realtime;

public abstract class ReleaseParameters implements Cloneable {

    private RelativeTime cost;
    private RelativeTime deadline;
    private AsyncEventHandler overrunHandler;
    private AsyncEventHandler missHandler;

    protected ReleaseParameters() {
        this(null, null);
    }

    protected ReleaseParameters(RelativeTime cost, RelativeTime deadline) {
        this(cost, deadline, null, null);
    }

    /* The overrun handler is kept but never released: costs are not enforced. */
    protected ReleaseParameters(RelativeTime cost, RelativeTime deadline,
            AsyncEventHandler overrunHandler, AsyncEventHandler missHandler) {
        this.cost = cost != null ? copy(cost) : new RelativeTime();
        this.deadline = deadline != null ? copy(deadline) : null;
        this.overrunHandler = overrunHandler;
        this.missHandler = missHandler;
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

    static RelativeTime copy(RelativeTime time) {
        if (time.getMilliseconds() < 0 || time.getNanoseconds() < 0) {
            throw new IllegalArgumentException("negative time");
        }
        return new RelativeTime(time);
    }

    public RelativeTime getCost() {
        return cost;
    }

    public void setCost(RelativeTime cost) {
        this.cost = cost != null ? copy(cost) : new RelativeTime();
    }

    public RelativeTime getDeadline() {
        return deadline;
    }

    public void setDeadline(RelativeTime deadline) {
        this.deadline = deadline != null ? copy(deadline) : null;
    }

    public boolean setIfFeasible(RelativeTime cost, RelativeTime deadline) {
        setCost(cost);
        setDeadline(deadline);
        return true;
    }

    public Object clone() {
        try {
            ReleaseParameters copy = (ReleaseParameters) super.clone();
            copy.cost = new RelativeTime(cost);
            copy.deadline = deadline != null ? new RelativeTime(deadline) : null;
            return copy;
        } catch (CloneNotSupportedException e) {
            throw new InternalError(e.toString());
        }
    }
}
