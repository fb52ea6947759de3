/*
 * A timer that fires once and then stops.
 */
package javax.realtime;

public class OneShotTimer extends Timer {

    public OneShotTimer(HighResolutionTime time, AsyncEventHandler handler) {
        super(time, null, handler);
    }

    public OneShotTimer(HighResolutionTime time, Clock clock, AsyncEventHandler handler) {
        super(time, clock, handler);
    }

    long following(long at) {
        return -1;
    }
}
