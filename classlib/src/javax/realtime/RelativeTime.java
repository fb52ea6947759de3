/*
 * A length of time. Only what the VM's natives fill in; the rest comes with the real-time API.
 */
package javax.realtime;

public class RelativeTime extends HighResolutionTime {

    public RelativeTime() {
        super(0L, 0);
    }

    public RelativeTime(long millis, int nanos) {
        super(millis, nanos);
    }
}
