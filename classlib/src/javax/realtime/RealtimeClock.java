/*
 * The real-time clock: the VM's monotonic clock plus an offset fixed when the VM starts, so
 * that it reads as milliseconds since 1970 and never steps.
 */
package javax.realtime;

final class RealtimeClock extends Clock {

    private RealtimeClock() {
        super(realtimeClockId());
    }

    /* The clock, in immortal memory. */
    static RealtimeClock make() {
        final RealtimeClock[] made = new RealtimeClock[1];
        ImmortalMemory.instance().executeInArea(new Runnable() {
            public void run() {
                made[0] = new RealtimeClock();
            }
        });
        return made[0];
    }

    private native void getSystemTime0(AbsoluteTime time);

    private native void getResolution0(RelativeTime resolution);

    private native void setResolution0(long millis, int nanos);

    static native int invalidClockId();

    static native int realtimeClockId();

    public RelativeTime getEpochOffset() {
        return new RelativeTime(0L, 0, this);
    }

    public RelativeTime getResolution() {
        RelativeTime resolution = new RelativeTime(0L, 0, this);
        getResolution0(resolution);
        return resolution;
    }

    public AbsoluteTime getTime(AbsoluteTime time) {
        if (time == null) {
            throw new IllegalArgumentException("time is null");
        }
        getSystemTime0(time);
        time.clock = this;
        return time;
    }

    public void setResolution(RelativeTime resolution) {
        if (resolution == null) {
            throw new IllegalArgumentException("resolution is null");
        }
        setResolution0(resolution.getMilliseconds(), resolution.getNanoseconds());
    }
}
