/*
 * The logic that AsynchronouslyInterruptedException.doInterruptible runs. run must declare
 * AsynchronouslyInterruptedException to be interruptible.
 */
package javax.realtime;

public interface Interruptible {

    void run(AsynchronouslyInterruptedException exception)
            throws AsynchronouslyInterruptedException;

    void interruptAction(AsynchronouslyInterruptedException exception);
}
