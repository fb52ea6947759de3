/*
 * An assignment that the memory-area rules forbid.
 */
package javax.realtime;

public class IllegalAssignmentError extends Error {
    private static final long serialVersionUID = 1L;

    public IllegalAssignmentError() {
    }

    public IllegalAssignmentError(String description) {
        super(description);
    }
}
