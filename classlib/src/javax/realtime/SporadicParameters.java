/*
 * Aperiodic releases at least a minimum interarrival time apart. A release that comes sooner
 * after the last accepted one violates it; the violation behaviour says what happens: SAVE
 * accepts it and its handler starts a minimum interarrival time after the previous start,
 * IGNORE drops it, REPLACE drops it as a newer arrival of a release still queued (when none is
 * queued it is ignored), EXCEPT throws MITViolationException to the one who fired.
 */
package javax.realtime;

public class SporadicParameters extends AperiodicParameters {
    public static final String mitViolationExcept = "EXCEPT";
    public static final String mitViolationIgnore = "IGNORE";
    public static final String mitViolationReplace = "REPLACE";
    public static final String mitViolationSave = "SAVE";

    private RelativeTime minInterarrival;
    private String mitBehavior = mitViolationSave;

    public SporadicParameters(RelativeTime minInterarrival) {
        this(minInterarrival, null, null, null, null);
    }

    public SporadicParameters(RelativeTime minInterarrival, RelativeTime cost,
            RelativeTime deadline, AsyncEventHandler overrunHandler,
            AsyncEventHandler missHandler) {
        super(cost, deadline != null ? deadline : minInterarrival, overrunHandler, missHandler);
        setMinimumInterarrival(minInterarrival);
    }

    public RelativeTime getMinimumInterarrival() {
        return minInterarrival;
    }

    public void setMinimumInterarrival(RelativeTime minimum) {
        if (minimum == null) {
            throw new IllegalArgumentException("minimum interarrival time is null");
        }
        if (minimum.toNanos() <= 0) {
            throw new IllegalArgumentException("minimum interarrival time is not positive");
        }
        minInterarrival = new RelativeTime(minimum);
    }

    public String getMitViolationBehavior() {
        return mitBehavior;
    }

    public void setMitViolationBehavior(String behavior) {
        mitBehavior = behaviorOf(behavior, "interarrival violation");
    }

    public boolean setIfFeasible(RelativeTime interarrival, RelativeTime cost,
            RelativeTime deadline) {
        setMinimumInterarrival(interarrival);
        return setIfFeasible(cost, deadline);
    }

    public Object clone() {
        SporadicParameters copy = (SporadicParameters) super.clone();
        copy.minInterarrival = new RelativeTime(minInterarrival);
        return copy;
    }

    /* The minimum interarrival time in nanoseconds. */
    long minInterarrivalNanos() {
        return minInterarrival.toNanos();
    }
}
