/*
 * An exception of a scope that would leave the scope it was allocated in.
 */
package javax.realtime;

public class ThrowBoundaryError extends Error {
    private static final long serialVersionUID = 1L;

    public ThrowBoundaryError() {
    }

    public ThrowBoundaryError(String description) {
        super(description);
    }
}
