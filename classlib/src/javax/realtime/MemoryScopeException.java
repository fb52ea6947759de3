/*
 * An operation on a memory area that its scope does not allow.
 */
package javax.realtime;

public class MemoryScopeException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public MemoryScopeException() {
    }

    public MemoryScopeException(String description) {
        super(description);
    }
}
