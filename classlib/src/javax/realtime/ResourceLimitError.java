/*
 * A limit of a resource would be passed.
 */
package javax.realtime;

public class ResourceLimitError extends Error {
    private static final long serialVersionUID = 1L;

    public ResourceLimitError() {
    }

    public ResourceLimitError(String description) {
        super(description);
    }
}
