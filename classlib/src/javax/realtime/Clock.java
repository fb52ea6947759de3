/*
 * Clocks. clockId_ names the VM clock that serves the clock's timed waits.
 */
package javax.realtime;

public abstract class Clock {

    int clockId_;

    protected Clock() {
    }

    Clock(int clockId) {
        this.clockId_ = clockId;
    }
}
