/*
 * A size, or an access near the end, that reaches beyond the memory an object covers.
 */
package javax.realtime;

public class SizeOutOfBoundsException extends Exception {
    private static final long serialVersionUID = 1L;

    public SizeOutOfBoundsException() {
    }

    public SizeOutOfBoundsException(String description) {
        super(description);
    }
}
