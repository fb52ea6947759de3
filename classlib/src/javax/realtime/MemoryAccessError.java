/*
 * An access to an object of a memory area that the thread may not touch.
 */
package javax.realtime;

public class MemoryAccessError extends Error {
    private static final long serialVersionUID = 1L;

    public MemoryAccessError() {
    }

    public MemoryAccessError(String description) {
        super(description);
    }
}
