/*
 * Priority ceiling emulation: a thread that holds the monitor runs at least at the ceiling, and
 * a thread whose priority lies above the ceiling may not enter it (IllegalMonitorStateException).
 * One instance per ceiling, in immortal memory.
 */
package javax.realtime;

public class PriorityCeilingEmulation extends MonitorControl {

    private final int ceiling;
    private static PriorityCeilingEmulation[] instances;

    private PriorityCeilingEmulation(int ceiling) {
        this.ceiling = ceiling;
    }

    public static PriorityCeilingEmulation instance(final int ceiling) {
        if (ceiling < 1 || ceiling > PriorityScheduler.MAX_PRIORITY) {
            throw new IllegalArgumentException("ceiling " + ceiling + " out of range [1.."
                    + PriorityScheduler.MAX_PRIORITY + "]");
        }
        synchronized (PriorityCeilingEmulation.class) {
            ImmortalMemory.instance().executeInArea(new Runnable() {
                public void run() {
                    if (instances == null) {
                        instances = new PriorityCeilingEmulation[PriorityScheduler.MAX_PRIORITY
                                + 1];
                    }
                    if (instances[ceiling] == null) {
                        instances[ceiling] = new PriorityCeilingEmulation(ceiling);
                    }
                }
            });
            return instances[ceiling];
        }
    }

    public int getCeiling() {
        return ceiling;
    }

    public static int getMaxCeiling() {
        return PriorityScheduler.MAX_PRIORITY;
    }
}
