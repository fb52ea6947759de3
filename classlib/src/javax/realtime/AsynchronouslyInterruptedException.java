/*
 * The asynchronous interruption of a real-time thread, posted by the VM as the thread's
 * asynchronous exception.
 */
package javax.realtime;

public class AsynchronouslyInterruptedException extends InterruptedException {
    private static final long serialVersionUID = 1L;

    public AsynchronouslyInterruptedException() {
    }

    public AsynchronouslyInterruptedException(String description) {
        super(description);
    }
}
