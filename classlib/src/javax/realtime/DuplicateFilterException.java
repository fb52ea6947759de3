/*
 * Thrown when a memory type filter is registered under a name that already has one.
 */
package javax.realtime;

public class DuplicateFilterException extends Exception {
    private static final long serialVersionUID = 1L;

    public DuplicateFilterException() {
    }

    public DuplicateFilterException(String description) {
        super(description);
    }
}
