/*
 * Something that happens: firing it releases each of its handlers once. The handler set is an
 * array replaced on every change, so fire() allocates nothing. No external happenings are known.
 */
package javax.realtime;

public class AsyncEvent {

    private static final AsyncEventHandler[] NONE = new AsyncEventHandler[0];

    private final Object lock = new Object();
    private AsyncEventHandler[] handlers = NONE;

    public AsyncEvent() {
    }

    public void addHandler(AsyncEventHandler handler) {
        if (handler == null) {
            return;
        }
        synchronized (lock) {
            if (indexOf(handler) >= 0) {
                return;
            }
            AsyncEventHandler[] more = new AsyncEventHandler[handlers.length + 1];
            System.arraycopy(handlers, 0, more, 0, handlers.length);
            more[handlers.length] = handler;
            handlers = more;
        }
    }

    public void removeHandler(AsyncEventHandler handler) {
        synchronized (lock) {
            int i = indexOf(handler);
            if (i < 0) {
                return;
            }
            AsyncEventHandler[] fewer = handlers.length == 1 ? NONE
                    : new AsyncEventHandler[handlers.length - 1];
            System.arraycopy(handlers, 0, fewer, 0, i);
            System.arraycopy(handlers, i + 1, fewer, i, handlers.length - i - 1);
            handlers = fewer;
        }
    }

    public void setHandler(AsyncEventHandler handler) {
        synchronized (lock) {
            handlers = handler == null ? NONE : new AsyncEventHandler[] {handler};
        }
    }

    public boolean handledBy(AsyncEventHandler handler) {
        synchronized (lock) {
            return handler != null && indexOf(handler) >= 0;
        }
    }

    boolean hasHandlers() {
        synchronized (lock) {
            return handlers.length > 0;
        }
    }

    private int indexOf(AsyncEventHandler handler) {
        for (int i = 0; i < handlers.length; i++) {
            if (handlers[i] == handler) {
                return i;
            }
        }
        return -1;
    }

    /* Releases every handler once; a handler refusing the release does not keep it from the
     * others, and the first refusal is thrown after. */
    public void fire() {
        AsyncEventHandler[] now;
        synchronized (lock) {
            now = handlers;
        }
        RuntimeException refused = null;
        for (int i = 0; i < now.length; i++) {
            try {
                now[i].release();
            } catch (MITViolationException | ArrivalTimeQueueOverflowException e) {
                refused = refused != null ? refused : e;
            }
        }
        if (refused != null) {
            throw refused;
        }
    }

    public ReleaseParameters createReleaseParameters() {
        return new AperiodicParameters();
    }

    public void bindTo(String happening) {
        if (happening == null) {
            throw new IllegalArgumentException("happening is null");
        }
        throw new UnknownHappeningException(happening);
    }

    public void unbindTo(String happening) {
        if (happening == null) {
            throw new IllegalArgumentException("happening is null");
        }
        throw new UnknownHappeningException(happening);
    }
}
