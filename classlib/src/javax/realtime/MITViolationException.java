/*
 * A sporadic release came before its minimum interarrival time had passed.
 */
package javax.realtime;

public class MITViolationException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public MITViolationException() {
    }

    public MITViolationException(String description) {
        super(description);
    }
}
