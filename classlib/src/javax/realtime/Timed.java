/*
 * An interruption that fires itself when a time runs out: a relative time counts from the start
 * of each doInterruptible, an absolute one is a time of the real-time clock.
 */
package javax.realtime;

public class Timed extends AsynchronouslyInterruptedException {
    private static final long serialVersionUID = 1L;

    private HighResolutionTime time;
    private final transient TimerQueue.Entry expiry = new TimerQueue.Entry() {
        void expire(long now) {
            fire();
        }
    };

    public Timed(HighResolutionTime time) {
        resetTime(time);
    }

    public void resetTime(HighResolutionTime time) {
        if (time == null) {
            throw new IllegalArgumentException("time is null");
        }
        if (!(time instanceof AbsoluteTime) && (time.milli < 0 || time.nano < 0)) {
            throw new IllegalArgumentException("negative time");
        }
        this.time = time instanceof AbsoluteTime ? (HighResolutionTime) new AbsoluteTime(
                (AbsoluteTime) time) : new RelativeTime((RelativeTime) time);
    }

    public boolean doInterruptible(Interruptible logic) {
        return super.doInterruptible(logic);
    }

    void started() {
        long when = time instanceof AbsoluteTime ? time.toNanos()
                : TimerQueue.nowNanos() + time.toNanos();
        TimerQueue.add(expiry, when);
    }

    void finished() {
        TimerQueue.remove(expiry);
    }
}
