/*
 * An address range that is already in use was asked for.
 */
package javax.realtime;

public class MemoryInUseException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public MemoryInUseException() {
    }

    public MemoryInUseException(String description) {
        super(description);
    }
}
