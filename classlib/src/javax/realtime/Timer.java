/*
 * An event that fires itself at times of the real-time clock, through the timer thread's queue.
 * A relative first time counts from start(); an absolute one already passed fires at once.
 * A disabled timer keeps counting but skips its firings; a destroyed one refuses everything.
 */
package javax.realtime;

public abstract class Timer extends AsyncEvent {

    private final Object lock = new Object();
    private final Clock clock;
    private HighResolutionTime time;
    private boolean started;
    private boolean enabled = true;
    private boolean destroyed;
    // Nanoseconds of the real-time clock of the next firing while started, of the last one
    // after; armed once it was started.
    private long nextFire;
    private boolean armed;
    private final TimerQueue.Entry expiry = new TimerQueue.Entry() {
        void expire(long now) {
            expired();
        }
    };

    protected Timer(HighResolutionTime time, Clock clock, AsyncEventHandler handler) {
        if (clock != null && clock != Clock.getRealtimeClock()) {
            throw new UnsupportedOperationException("only the real-time clock");
        }
        this.clock = Clock.getRealtimeClock();
        this.time = copy(time);
        if (handler != null) {
            addHandler(handler);
        }
    }

    static HighResolutionTime copy(HighResolutionTime time) {
        if (time == null) {
            return new RelativeTime();
        }
        if (time instanceof AbsoluteTime) {
            return new AbsoluteTime((AbsoluteTime) time);
        }
        if (time.milli < 0 || time.nano < 0) {
            throw new IllegalArgumentException("negative time");
        }
        return new RelativeTime((RelativeTime) time);
    }

    /* The firing after the one at time at, in nanoseconds; -1 when the timer stops. */
    abstract long following(long at);

    private void checkAlive() {
        if (destroyed) {
            throw new IllegalStateException("timer destroyed");
        }
    }

    public Clock getClock() {
        synchronized (lock) {
            checkAlive();
            return clock;
        }
    }

    public void start() {
        start(false);
    }

    public void start(boolean disabled) {
        synchronized (lock) {
            checkAlive();
            if (started) {
                throw new IllegalStateException("timer already started");
            }
            started = true;
            enabled = !disabled;
            arm();
        }
    }

    private void arm() {
        nextFire = firstFire();
        armed = true;
        TimerQueue.add(expiry, nextFire);
    }

    private long firstFire() {
        return time instanceof AbsoluteTime ? time.toNanos()
                : TimerQueue.nowNanos() + time.toNanos();
    }

    /* Back to the state before start(); false when it was not started. */
    public boolean stop() {
        synchronized (lock) {
            checkAlive();
            if (!started) {
                return false;
            }
            started = false;
            TimerQueue.remove(expiry);
            return true;
        }
    }

    public void destroy() {
        synchronized (lock) {
            checkAlive();
            started = false;
            TimerQueue.remove(expiry);
            destroyed = true;
        }
    }

    public void enable() {
        synchronized (lock) {
            checkAlive();
            enabled = true;
        }
    }

    public void disable() {
        synchronized (lock) {
            checkAlive();
            enabled = false;
        }
    }

    public boolean isRunning() {
        synchronized (lock) {
            checkAlive();
            return started && enabled;
        }
    }

    /* A new first time; a started timer counts from now. */
    public void reschedule(HighResolutionTime time) {
        HighResolutionTime copied = copy(time);
        synchronized (lock) {
            checkAlive();
            this.time = copied;
            if (started) {
                arm();
            }
        }
    }

    /* The next firing; after the timer stopped the last one, before its first start the first
     * one counted from now. */
    public AbsoluteTime getFireTime() {
        return getFireTime(new AbsoluteTime());
    }

    public AbsoluteTime getFireTime(AbsoluteTime dest) {
        synchronized (lock) {
            checkAlive();
            long at = armed ? nextFire : firstFire();
            if (dest == null) {
                dest = new AbsoluteTime();
            }
            dest.set(at / HighResolutionTime.NANOS_PER_MILLI,
                    (int) (at % HighResolutionTime.NANOS_PER_MILLI));
            return dest;
        }
    }

    HighResolutionTime getTime() {
        return time;
    }

    private void expired() {
        boolean fireNow;
        synchronized (lock) {
            if (!started) {
                return;
            }
            fireNow = enabled;
            long next = following(nextFire);
            if (next < 0) {
                started = false;
            } else {
                nextFire = next;
                TimerQueue.add(expiry, next);
            }
        }
        if (fireNow) {
            fire();
        }
    }
}
