/*
 * A release came while the arrival queue was full.
 */
package javax.realtime;

public class ArrivalTimeQueueOverflowException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public ArrivalTimeQueueOverflowException() {
    }

    public ArrivalTimeQueueOverflowException(String description) {
        super(description);
    }
}
