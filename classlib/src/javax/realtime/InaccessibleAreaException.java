/*
 * A memory area that is not on the current thread's scope stack.
 */
package javax.realtime;

public class InaccessibleAreaException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public InaccessibleAreaException() {
    }

    public InaccessibleAreaException(String description) {
        super(description);
    }
}
