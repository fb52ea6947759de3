/*
 * A priority for the priority scheduler. The schedulable objects that use these parameters take
 * a new priority when it is set.
 */
package javax.realtime;

public class PriorityParameters extends SchedulingParameters {

    private int priority;

    public PriorityParameters(int priority) {
        this.priority = priority;
    }

    public int getPriority() {
        return priority;
    }

    /* Checks the priority against the scheduler's range; the threads started with these
     * parameters take it now. */
    public void setPriority(int priority) {
        PriorityScheduler.checkRange(priority);
        this.priority = priority;
        PriorityScheduler.parametersChanged(this);
    }

    public String toString() {
        return "PriorityParameters: Priority = " + priority;
    }
}
