/*
 * A time as milliseconds and nanoseconds. The VM reads and writes milli and nano by name.
 */
package javax.realtime;

public abstract class HighResolutionTime {

    long milli;
    int nano;

    HighResolutionTime(long millis, int nanos) {
        this.milli = millis;
        this.nano = nanos;
    }

    public final long getMilliseconds() {
        return milli;
    }

    public final int getNanoseconds() {
        return nano;
    }
}
