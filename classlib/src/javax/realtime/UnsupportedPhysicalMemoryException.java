/*
 * A type of physical memory this system does not have.
 */
package javax.realtime;

public class UnsupportedPhysicalMemoryException extends Exception {
    private static final long serialVersionUID = 1L;

    public UnsupportedPhysicalMemoryException() {
    }

    public UnsupportedPhysicalMemoryException(String description) {
        super(description);
    }
}
