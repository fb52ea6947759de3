/*
 * Releases at unknown times.
 */
package javax.realtime;

public class AperiodicParameters extends ReleaseParameters {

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
}
