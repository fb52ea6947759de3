/*
 * Releases at unknown times. A handler keeps its releases not yet served in an arrival queue of
 * the initial length; what a release finding the queue full does is the overflow behaviour:
 * SAVE lengthens the queue, IGNORE drops the release, REPLACE drops it as a newer arrival of the
 * last one queued, EXCEPT throws ArrivalTimeQueueOverflowException to the one who fired.
 */
package javax.realtime;

public class AperiodicParameters extends ReleaseParameters {
    public static final String arrivalTimeQueueOverflowExcept = "EXCEPT";
    public static final String arrivalTimeQueueOverflowIgnore = "IGNORE";
    public static final String arrivalTimeQueueOverflowReplace = "REPLACE";
    public static final String arrivalTimeQueueOverflowSave = "SAVE";

    private static final int DEFAULT_QUEUE_LENGTH = 16;

    private String overflowBehavior = arrivalTimeQueueOverflowSave;
    private int initialQueueLength = DEFAULT_QUEUE_LENGTH;

    public AperiodicParameters() {
        this(null, null);
    }

    public AperiodicParameters(RelativeTime cost, RelativeTime deadline) {
        this(cost, deadline, null, null);
    }

    public AperiodicParameters(RelativeTime cost, RelativeTime deadline,
            AsyncEventHandler overrunHandler, AsyncEventHandler missHandler) {
        super(cost, deadline, overrunHandler, missHandler);
    }

    public String getArrivalTimeQueueOverflowBehavior() {
        return overflowBehavior;
    }

    public void setArrivalTimeQueueOverflowBehavior(String behavior) {
        overflowBehavior = behaviorOf(behavior, "arrival queue overflow");
    }

    public int getInitialArrivalTimeQueueLength() {
        return initialQueueLength;
    }

    public void setInitialArrivalTimeQueueLength(int initial) {
        if (initial < 0) {
            throw new IllegalArgumentException("arrival queue length is negative");
        }
        initialQueueLength = initial;
    }

    /* One of the four behaviours, as the constant. */
    static String behaviorOf(String behavior, String what) {
        String[] known = {"EXCEPT", "IGNORE", "REPLACE", "SAVE"};
        for (String k : known) {
            if (k.equals(behavior)) {
                return k;
            }
        }
        throw new IllegalArgumentException("unknown " + what + " behavior: " + behavior);
    }
}
