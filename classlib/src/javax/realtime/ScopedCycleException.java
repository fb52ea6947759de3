/*
 * Entering a scope from a parent other than its single parent.
 */
package javax.realtime;

public class ScopedCycleException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public ScopedCycleException() {
    }

    public ScopedCycleException(String description) {
        super(description);
    }
}
