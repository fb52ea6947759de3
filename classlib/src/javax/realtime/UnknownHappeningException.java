/*
 * An asynchronous event was bound to a happening the VM does not know.
 */
package javax.realtime;

public class UnknownHappeningException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public UnknownHappeningException() {
    }

    public UnknownHappeningException(String description) {
        super(description);
    }
}
