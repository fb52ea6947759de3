/*
 * An offset or address outside the memory an object covers.
 */
package javax.realtime;

public class OffsetOutOfBoundsException extends Exception {
    private static final long serialVersionUID = 1L;

    public OffsetOutOfBoundsException() {
    }

    public OffsetOutOfBoundsException(String description) {
        super(description);
    }
}
