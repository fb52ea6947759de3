/*
 * The asynchronous interruption of a real-time thread. fire() posts it as the VM's asynchronous
 * exception of the thread that runs its doInterruptible; the VM throws it only in methods that
 * declare it, outside their synchronized code, and it stays pending until doInterruptible (or
 * clear) takes it. Of two pending interruptions the one of the outer doInterruptible wins.
 */
package javax.realtime;

import com.orvel.tarvosa.realtime.LowLevelRTSJ;

public class AsynchronouslyInterruptedException extends InterruptedException {
    private static final long serialVersionUID = 1L;

    // Guards the state of every instance and the choice of the pending one.
    static final Object STATE = new Object();

    private static final AsynchronouslyInterruptedException GENERIC =
            new AsynchronouslyInterruptedException("generic");

    // The thread running this exception's doInterruptible, and how deep that call is nested.
    private transient RealtimeThread thread;
    private transient int depth;
    private transient boolean enabled = true;
    // A fire() while disabled, delivered by enable().
    private transient boolean firePending;

    public AsynchronouslyInterruptedException() {
    }

    AsynchronouslyInterruptedException(String description) {
        super(description);
    }

    public static AsynchronouslyInterruptedException getGeneric() {
        return GENERIC;
    }

    /* Runs logic.run(this) interruptibly; false at once when a doInterruptible of this is
     * already running. Answers true when run ended or this interrupted it. */
    public boolean doInterruptible(Interruptible logic) {
        if (logic == null) {
            throw new IllegalArgumentException("logic is null");
        }
        Thread current = Thread.currentThread();
        if (!(current instanceof RealtimeThread)) {
            throw new IllegalThreadStateException("not a real-time thread");
        }
        RealtimeThread self = (RealtimeThread) current;
        synchronized (STATE) {
            if (thread != null) {
                return false;
            }
            thread = self;
            depth = ++self.interruptibleDepth;
            firePending = false;
        }
        boolean interrupted = false;
        try {
            started();
            logic.run(this);
        } catch (AsynchronouslyInterruptedException e) {
            if (e != this) {
                throw LowLevelRTSJ.<RuntimeException>rethrow(e);
            }
            interrupted = true;
        } finally {
            finished();
            synchronized (STATE) {
                // A fire that came too late to interrupt run is dropped with the call.
                MemoryArea.clearPendingAIE(this);
                thread = null;
                self.interruptibleDepth--;
            }
        }
        if (interrupted) {
            logic.interruptAction(this);
        }
        return true;
    }

    /* Hooks around the run of doInterruptible, on its thread. */
    void started() {
    }

    void finished() {
    }

    /* Makes this pending in the thread running its doInterruptible. While disabled the fire is
     * held and delivered by enable(). */
    public boolean fire() {
        synchronized (STATE) {
            if (thread == null) {
                return false;
            }
            if (!enabled) {
                firePending = true;
                return false;
            }
            return post();
        }
    }

    // An interruption already pending for an outer doInterruptible, or the generic one, stays.
    private boolean post() {
        AsynchronouslyInterruptedException pending = MemoryArea.getPendingAIE(thread);
        if (pending == this) {
            return true;
        }
        if (pending != null && (pending.thread != thread || pending.depth < depth)) {
            return false;
        }
        MemoryArea.setPendingAIE(thread, this);
        return true;
    }

    /* Takes this from the current thread when it is pending there. */
    public boolean clear() {
        synchronized (STATE) {
            return MemoryArea.clearPendingAIE(this);
        }
    }

    public boolean happened(boolean propagate) {
        if (clear()) {
            return true;
        }
        if (propagate) {
            propagate();
        }
        return false;
    }

    /* Throws the current thread's pending interruption again. */
    public static void propagate() {
        LowLevelRTSJ.throwPendingAsynchronouslyInterruptedException();
    }

    /* Both answer whether the call came from this exception's doInterruptible. */
    public boolean disable() {
        synchronized (STATE) {
            enabled = false;
            return thread == Thread.currentThread();
        }
    }

    public boolean enable() {
        synchronized (STATE) {
            enabled = true;
            if (firePending && thread != null) {
                firePending = false;
                post();
            }
            return thread == Thread.currentThread();
        }
    }

    public boolean isEnabled() {
        synchronized (STATE) {
            return enabled;
        }
    }
}
