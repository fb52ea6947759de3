/*
 * A group of schedulables sharing a budget of cost per period. Kept only: this VM does not
 * support cost enforcement. The public constructor, whose overrun and miss handlers are event
 * handlers, comes with the asynchronous events.
 */
package javax.realtime;

public class ProcessingGroupParameters implements Cloneable {

    private HighResolutionTime start;
    private RelativeTime period;
    private RelativeTime cost;
    private RelativeTime deadline;

    ProcessingGroupParameters(HighResolutionTime start, RelativeTime period,
            RelativeTime cost, RelativeTime deadline) {
        this.start = start;
        this.period = period;
        this.cost = cost;
        this.deadline = deadline != null ? deadline : period;
    }

    public HighResolutionTime getStart() {
        return start;
    }

    public RelativeTime getPeriod() {
        return period;
    }

    public RelativeTime getCost() {
        return cost;
    }

    public RelativeTime getDeadline() {
        return deadline;
    }
}
