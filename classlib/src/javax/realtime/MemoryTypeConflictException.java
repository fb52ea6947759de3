/*
 * Types of physical memory that cannot be combined, or a range that does not have the type asked for.
 */
package javax.realtime;

public class MemoryTypeConflictException extends Exception {
    private static final long serialVersionUID = 1L;

    public MemoryTypeConflictException() {
    }

    public MemoryTypeConflictException(String description) {
        super(description);
    }
}
