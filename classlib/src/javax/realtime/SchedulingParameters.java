/*
 * What a scheduler needs to know to order a schedulable object.
 */
package javax.realtime;

public abstract class SchedulingParameters implements Cloneable {

    protected SchedulingParameters() {
    }

    public Object clone() {
        try {
            return super.clone();
        } catch (CloneNotSupportedException e) {
            throw new InternalError(e.toString());
        }
    }
}
