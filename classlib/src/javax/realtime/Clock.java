/*
 * Clocks. clockId_ names the VM clock that serves the clock's timed waits. The real-time clock
 * is made in immortal memory when the class is initialised, so that every thread, no-heap
 * threads too, can use it.
 */
package javax.realtime;

public abstract class Clock {

    int clockId_;

    private static final Clock realtimeClock = RealtimeClock.make();

    protected Clock() {
        this.clockId_ = RealtimeClock.invalidClockId();
    }

    Clock(int clockId) {
        this.clockId_ = clockId;
    }

    public static Clock getRealtimeClock() {
        return realtimeClock;
    }

    public abstract RelativeTime getEpochOffset();

    public abstract RelativeTime getResolution();

    public AbsoluteTime getTime() {
        return getTime(new AbsoluteTime(this));
    }

    public abstract AbsoluteTime getTime(AbsoluteTime time);

    public abstract void setResolution(RelativeTime resolution);
}
