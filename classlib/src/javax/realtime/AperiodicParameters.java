/*
 * Releases at unknown times.
 */
package javax.realtime;

public class AperiodicParameters extends ReleaseParameters {

    public AperiodicParameters() {
        this(null, null);
    }

    public AperiodicParameters(RelativeTime cost, RelativeTime deadline) {
        super(cost, deadline);
    }
}
