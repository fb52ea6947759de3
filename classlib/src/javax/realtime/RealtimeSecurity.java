/*
 * The checks of real-time operations. Every check here allows the operation; a subclass
 * installed with RealtimeSystem.setSecurityManager refuses by throwing SecurityException.
 * Raw memory access consults the physical checks, Scheduler.setDefaultScheduler the scheduler
 * check; nothing here sets factories.
 */
package javax.realtime;

public class RealtimeSecurity {

    public RealtimeSecurity() {
    }

    public void checkAccessPhysical() {
    }

    public void checkAccessPhysicalRange(long base, long size) {
    }

    public void checkSetFactory() {
    }

    public void checkSetScheduler() {
    }
}
